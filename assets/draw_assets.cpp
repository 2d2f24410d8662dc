// Draws the skins of the launcher, the game window and the countdown window,
// and the application icon.
//
//   tavoren-draw-assets <assets-folder>
//
// writes <folder>/launcher/*.png, <folder>/game/*.png, <folder>/countdown/*.png,
// <folder>/icon/tavoren.png (the program's own) and the icon theme's sizes in
// <folder>/icon/hicolor/<N>x<N>/apps/tavoren.png. Everything is drawn from code
// with fixed random seeds, so a rerun gives the same pictures. Each skin picture
// is drawn twice by the same code: "<name>.png" for ordinary screens and
// "<name>@2x.png", at twice the density, for screens of device pixel ratio 2.
// The text is baked into the pictures: Tavoren itself needs none of these fonts.

#include <QConicalGradient>
#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

namespace colour {
const QColor rim(0x05, 0x04, 0x03);
const QColor panelTop(0x1d, 0x17, 0x11);
const QColor panelBottom(0x0e, 0x0b, 0x08);
const QColor footer(0x0a, 0x08, 0x06);
const QColor goldLight(0xfa, 0xe6, 0xaa);
const QColor gold(0xd9, 0xac, 0x5a);
const QColor goldDark(0x7c, 0x55, 0x24);
const QColor bronze(0x4c, 0x36, 0x1e);
const QColor engrave(0x24, 0x16, 0x08);
const QColor cyan(0x00, 0xff, 0xff);
const QColor cyanLight(0xc8, 0xfb, 0xff);
const QColor textMuted(0x8e, 0x81, 0x6a);
} // namespace colour

namespace layout {
const QSize skin(1127, 621);
const QRectF browser(486, 195, 605, 365);
const QRectF buttonTray(1013.5, 138.5, 88, 43);
const QRectF version(1014, 602, 66, 13);
const QRectF footer(4, 568, 1119, 49);
const QRectF artFrame(12, 112, 458, 448);
const QPointF crestCentre(241, 158);
constexpr qreal crestRadius = 110;
} // namespace layout

const QString cjkFamily = QStringLiteral("WenQuanYi Micro Hei");
// The OpenType cut; the same family is also installed as Type 1.
const QString serifFamily = QStringLiteral("P052 [urw]");

// splitmix64: tiny, and the same sequence with every compiler and library.
class Rng final {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}

    double between(double lo, double hi)
    {
        state_ += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        return lo + (hi - lo) * static_cast<double>(z >> 11) * 0x1.0p-53;
    }

    int below(int n) { return std::min(n - 1, static_cast<int>(between(0, n))); }

private:
    std::uint64_t state_;
};

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

QFont bakedFont(const QString& family, int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    // A silent fallback font would end up baked into committed pictures.
    if (QFontInfo(font).family() != family)
        throw std::runtime_error("font not installed: " + family.toStdString());
    return font;
}

// ---------------------------------------------------------------- helpers

// A picture of `size` device-independent pixels at `scale` device pixels
// each: whoever paints on it draws in device-independent pixels.
QImage canvas(QSize size, int scale, QImage::Format format = QImage::Format_ARGB32_Premultiplied)
{
    QImage img(size * scale, format);
    img.setDevicePixelRatio(scale);
    return img;
}

// One box-filter pass along the rows or the columns of a premultiplied image.
void boxPass(QImage& img, int radius, bool alongRows)
{
    const int lines = alongRows ? img.height() : img.width();
    const int length = alongRows ? img.width() : img.height();
    const qsizetype stride = img.bytesPerLine() / 4;
    auto* bits = reinterpret_cast<QRgb*>(img.bits());
    const auto at = [&](int line, int i) -> QRgb& {
        return alongRows ? bits[line * stride + i] : bits[i * stride + line];
    };
    const int window = 2 * radius + 1;
    std::vector<QRgb> source(length);
    for (int line = 0; line < lines; ++line) {
        for (int i = 0; i < length; ++i)
            source[i] = at(line, i);
        std::array<int, 4> sum{};
        const auto add = [&](QRgb v, int sign) {
            sum[0] += sign * qRed(v);
            sum[1] += sign * qGreen(v);
            sum[2] += sign * qBlue(v);
            sum[3] += sign * qAlpha(v);
        };
        for (int i = 0; i <= radius && i < length; ++i)
            add(source[i], 1);
        for (int i = 0; i < length; ++i) {
            at(line, i) = qRgba(sum[0] / window, sum[1] / window, sum[2] / window, sum[3] / window);
            if (i - radius >= 0)
                add(source[i - radius], -1);
            if (i + radius + 1 < length)
                add(source[i + radius + 1], 1);
        }
    }
}

// Three box passes each way come close enough to a gaussian for glows.
QImage blurred(QImage img, int radius)
{
    img.convertTo(QImage::Format_ARGB32_Premultiplied);
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(img, radius, true);
        boxPass(img, radius, false);
    }
    return img;
}

// Paints what `draw` paints, blurred, onto `p`. The default additive mode makes
// it read as light; SourceOver gives soft shadows and mist.
template <typename Draw>
void soft(QPainter& p, const QRectF& area, int radius, Draw draw,
          QPainter::CompositionMode mode = QPainter::CompositionMode_Plus)
{
    const int margin = radius * 3;
    const QRect box = area.toAlignedRect().adjusted(-margin, -margin, margin, margin);
    // The blur spreads as far at every density.
    const int scale = qRound(p.device()->devicePixelRatio());
    QImage layer = canvas(box.size(), scale);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.translate(-box.topLeft());
        draw(lp);
    }
    p.save();
    p.setCompositionMode(mode);
    p.drawImage(box.topLeft(), blurred(layer, radius * scale));
    p.restore();
}

// Polished metal: bright, dark and bright again across the span.
QLinearGradient metalGold(QPointF from, QPointF to)
{
    QLinearGradient g(from, to);
    g.setColorAt(0.00, QColor(0xff, 0xf3, 0xc8));
    g.setColorAt(0.30, QColor(0xe4, 0xbb, 0x66));
    g.setColorAt(0.52, QColor(0x8a, 0x5e, 0x26));
    g.setColorAt(0.72, QColor(0xd6, 0xa5, 0x50));
    g.setColorAt(1.00, QColor(0xf6, 0xdc, 0x98));
    return g;
}

// Gold in one sweep of light, for shapes a few pixels across.
QLinearGradient plainGold(QPointF from, QPointF to)
{
    QLinearGradient g(from, to);
    g.setColorAt(0, colour::goldLight);
    g.setColorAt(0.5, colour::gold);
    g.setColorAt(1, colour::goldDark);
    return g;
}

// Edges run clockwise or anticlockwise; each is moved `d` towards the inside
// and the corners are where the moved edges meet.
QPolygonF insetPolygon(const QPolygonF& poly, qreal d)
{
    const qsizetype n = poly.size();
    qreal area = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = poly[i], b = poly[(i + 1) % n];
        area += a.x() * b.y() - b.x() * a.y();
    }
    const qreal side = area > 0 ? 1.0 : -1.0;
    std::vector<QLineF> edges;
    for (qsizetype i = 0; i < n; ++i) {
        const QLineF e(poly[i], poly[(i + 1) % n]);
        const QPointF normal = QPointF(-e.dy(), e.dx()) / e.length() * side * d;
        edges.emplace_back(e.translated(normal));
    }
    QPolygonF out;
    for (qsizetype i = 0; i < n; ++i) {
        QPointF corner;
        edges[(i + n - 1) % n].intersects(edges[i], &corner);
        out << corner;
    }
    return out;
}

QPolygonF chamfered(const QRectF& r, qreal c)
{
    return QPolygonF({QPointF(r.left() + c, r.top()), QPointF(r.right() - c, r.top()),
                      QPointF(r.right(), r.top() + c), QPointF(r.right(), r.bottom() - c),
                      QPointF(r.right() - c, r.bottom()), QPointF(r.left() + c, r.bottom()),
                      QPointF(r.left(), r.bottom() - c), QPointF(r.left(), r.top() + c)});
}

QPainterPath closedPath(const QPolygonF& poly)
{
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    return path;
}

QPainterPath circle(QPointF c, qreal r)
{
    QPainterPath path;
    path.addEllipse(c, r, r);
    return path;
}

QPainterPath diamond(QPointF c, qreal rx, qreal ry)
{
    return closedPath(QPolygonF({c + QPointF(0, -ry), c + QPointF(rx, 0), c + QPointF(0, ry),
                                 c + QPointF(-rx, 0)}));
}

// Text as an outline, its ink centred on `centreX`, standing on `baseline`.
QPainterPath textPath(const QString& text, const QFont& font, qreal centreX, qreal baseline)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    return path.translated(centreX - path.boundingRect().center().x(), baseline);
}

// A hairline that fades out at both ends.
void fadedRule(QPainter& p, qreal x0, qreal x1, qreal y, const QColor& c, qreal fade = 0.25)
{
    QLinearGradient g(x0, 0, x1, 0);
    g.setColorAt(0, withAlpha(c, 0));
    g.setColorAt(fade, c);
    g.setColorAt(1 - fade, c);
    g.setColorAt(1, withAlpha(c, 0));
    p.fillRect(QRectF(x0, y, x1 - x0, 1), g);
}

// ---------------------------------------------------------------- scenery

struct Pagoda final {
    QPainterPath body;
    QPainterPath windows;
};

// A pagoda of `tiers` storeys standing on `base`, `height` tall with its spire.
Pagoda pagoda(QPointF base, qreal height, int tiers)
{
    Pagoda out;
    out.body.setFillRule(Qt::WindingFill);
    const qreal cx = base.x();
    const qreal platform = height * 0.04;
    out.body.addRect(QRectF(cx - height * 0.2, base.y() - platform, height * 0.4, platform));
    qreal y = base.y() - platform;
    qreal weights = 0;
    for (int i = 0; i < tiers; ++i)
        weights += 1 - 0.1 * i;
    const qreal unit = height * 0.74 / weights;
    for (int i = 0; i < tiers; ++i) {
        const qreal tier = unit * (1 - 0.1 * i);
        const qreal bodyW = height * 0.24 * (1 - 0.12 * i);
        const qreal bodyH = tier * 0.52;
        const qreal roofH = tier * 0.48;
        const qreal roofW = bodyW * 1.75;
        out.body.addRect(QRectF(cx - bodyW / 2, y - bodyH, bodyW, bodyH));
        out.windows.addRect(QRectF(cx - bodyW * 0.13, y - bodyH * 0.78, bodyW * 0.26, bodyH * 0.62));
        y -= bodyH;
        // Eaves sweep up at the tips and the roof surface sags between tip and ridge.
        const qreal l = cx - roofW / 2, r = cx + roofW / 2, yb = y + roofH * 0.12;
        QPainterPath roof;
        roof.moveTo(l, yb - roofH * 0.42);
        roof.quadTo(l + roofW * 0.05, yb, l + roofW * 0.16, yb);
        roof.lineTo(r - roofW * 0.16, yb);
        roof.quadTo(r - roofW * 0.05, yb, r, yb - roofH * 0.42);
        roof.quadTo(cx + roofW * 0.27, yb - roofH * 0.45, cx + roofW * 0.13, yb - roofH);
        roof.lineTo(cx - roofW * 0.13, yb - roofH);
        roof.quadTo(cx - roofW * 0.27, yb - roofH * 0.45, l, yb - roofH * 0.42);
        roof.closeSubpath();
        out.body.addPath(roof);
        y = yb - roofH;
    }
    const qreal top = base.y() - height;
    const qreal rod = std::max(1.0, height * 0.022);
    out.body.addRect(QRectF(cx - rod / 2, top + height * 0.02, rod, y - top));
    for (int i = 0; i < 3; ++i) {
        const qreal ry = y - (y - top) * (0.25 + 0.18 * i);
        out.body.addEllipse(QPointF(cx, ry), height * (0.035 - 0.007 * i), height * 0.012);
    }
    out.body.addEllipse(QPointF(cx, top + height * 0.03), height * 0.02, height * 0.03);
    return out;
}

struct Ridge final {
    QPainterPath fill;
    QPolygonF crest;
};

struct Peak final {
    qreal x, width, height;
};

// Rounded limestone peaks across [x0, x1] standing on `horizon`, `peaks` random
// ones besides those in `list`; the shape is closed down at `floor`.
Ridge karstRidge(Rng& rng, qreal x0, qreal x1, qreal horizon, qreal floor, qreal minHeight,
                 qreal maxHeight, int peaks, std::vector<Peak> list = {})
{
    const qreal span = (x1 - x0) / peaks;
    for (int i = 0; i < peaks; ++i)
        list.push_back({x0 + span * (i + rng.between(0.15, 0.85)), span * rng.between(0.28, 0.5),
                        rng.between(minHeight, maxHeight)});
    const qreal phase = rng.between(0, 2 * std::numbers::pi);
    Ridge out;
    for (qreal x = x0; x <= x1 + 0.01; x += 1.0) {
        qreal h = 0;
        for (const Peak& k : list)
            h = std::max(h, k.height * std::exp(-std::pow(std::abs((x - k.x) / k.width), 1.9)));
        h += 0.8 * std::sin(x * 0.23 + phase) + 0.5 * std::sin(x * 0.61 + 2 * phase);
        out.crest << QPointF(x, horizon - h);
    }
    out.fill.moveTo(x0, floor);
    for (const QPointF& pt : out.crest)
        out.fill.lineTo(pt);
    out.fill.lineTo(x1, floor);
    out.fill.closeSubpath();
    return out;
}

// Ink-wash layer: darkest at the peaks, dissolving into the mist below.
void paintRidge(QPainter& p, const Ridge& ridge, const QColor& ink, qreal fadeFrom, qreal fadeTo,
                int fadeAlpha)
{
    const QRectF box = ridge.fill.boundingRect();
    QLinearGradient g(0, box.top(), 0, fadeTo);
    g.setColorAt(0, ink);
    g.setColorAt((fadeFrom - box.top()) / (fadeTo - box.top()), ink);
    g.setColorAt(1, withAlpha(ink, fadeAlpha));
    p.fillPath(ridge.fill, g);
    // Moonlight catches the very tops.
    p.setPen(QPen(withAlpha(QColor(0x9c, 0xc8, 0xdc), 28), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(ridge.crest);
}

QPointF highestPoint(const QPolygonF& crest, qreal x0, qreal x1)
{
    QPointF best(x0, 1e9);
    for (const QPointF& pt : crest)
        if (pt.x() >= x0 && pt.x() <= x1 && pt.y() < best.y())
            best = pt;
    return best;
}

void stars(QPainter& p, Rng& rng, const QRectF& area, int count, qreal maxRadius)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF at(rng.between(area.left(), area.right()), rng.between(area.top(), area.bottom()));
        const qreal r = rng.between(0.35, maxRadius);
        p.setBrush(QColor(0xdd, 0xee, 0xff, static_cast<int>(rng.between(60, 230))));
        p.drawEllipse(at, r, r);
    }
}

// A brighter star with a four-pointed glint.
void glint(QPainter& p, QPointF at, qreal size)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe8, 0xf8, 0xff, 200));
    p.drawPath(diamond(at, size * 0.18, size));
    p.drawPath(diamond(at, size, size * 0.18));
    p.setBrush(Qt::white);
    p.drawEllipse(at, size * 0.2, size * 0.2);
}

// ---------------------------------------------------------------- emblem

// How much of the emblem a size can carry: the rune band needs room, and at
// menu sizes rays, stars and engraving only blur the shape.
enum class Detail { small, plain, full };

struct Emblem final {
    QPointF centre;
    qreal radius;
    Detail detail;
};

constexpr int rayCount = 16;

qreal rayLength(int i, qreal radius) { return radius * (i % 2 == 0 ? 1.14 : 1.05); }

QPolygonF ray(const Emblem& e, int i)
{
    const qreal a = 2 * std::numbers::pi * i / rayCount - std::numbers::pi / 2;
    const qreal half = (i % 2 == 0 ? 6.5 : 4.5) * std::numbers::pi / 180;
    const qreal base = e.radius * 0.9;
    const auto polar = [&](qreal r, qreal ang) {
        return e.centre + QPointF(std::cos(ang), std::sin(ang)) * r;
    };
    return QPolygonF({polar(base, a - half), polar(rayLength(i, e.radius), a), polar(base, a + half),
                      polar(base * 0.95, a)});
}

QPainterPath emblemOutline(const Emblem& e)
{
    QPainterPath outline = circle(e.centre, e.radius);
    for (int i = 0; i < rayCount; ++i)
        outline = outline.united(closedPath(ray(e, i)));
    return outline;
}

void drawRays(QPainter& p, const Emblem& e)
{
    const QPointF span(e.radius * 1.1, e.radius * 1.1);
    const QLinearGradient metal = metalGold(e.centre - span, e.centre + span);
    p.setPen(QPen(colour::engrave, std::max(0.8, e.radius / 110)));
    for (int i = 0; i < rayCount; ++i) {
        const QPolygonF r = ray(e, i);
        p.setBrush(metal);
        p.drawPolygon(r);
        // One flank in light and one in shade gives each ray a ridge.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawPolygon(QPolygonF({r[0], r[1], r[3]}));
        p.setBrush(QColor(0, 0, 0, 70));
        p.drawPolygon(QPolygonF({r[2], r[1], r[3]}));
        p.setPen(QPen(colour::engrave, std::max(0.8, e.radius / 110)));
    }
}

void drawMetalRing(QPainter& p, QPointF c, qreal outer, qreal inner)
{
    const QPainterPath ring = circle(c, outer).subtracted(circle(c, inner));
    QConicalGradient cone(c, 100);
    const std::array<QColor, 2> tones{QColor(0xf8, 0xe2, 0xa2), QColor(0x8e, 0x63, 0x2c)};
    for (int i = 0; i <= 8; ++i)
        cone.setColorAt(i / 8.0, tones[i % 2]);
    p.fillPath(ring, cone);
    QLinearGradient shade(c - QPointF(outer, outer), c + QPointF(outer, outer));
    shade.setColorAt(0, QColor(255, 255, 255, 60));
    shade.setColorAt(0.5, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 90));
    p.fillPath(ring, shade);
    p.setBrush(Qt::NoBrush);
    const qreal line = std::max(0.8, outer / 120);
    p.setPen(QPen(colour::engrave, line));
    p.drawEllipse(c, outer - line / 2, outer - line / 2);
    p.drawEllipse(c, inner + line / 2, inner + line / 2);
}

// At menu sizes the facets of the metal ring would only darken it: one sweep of
// light, edged in engraving so it holds on light panels too.
void drawPlainRing(QPainter& p, QPointF c, qreal outer, qreal inner)
{
    p.fillPath(circle(c, outer).subtracted(circle(c, inner)),
               plainGold(c - QPointF(outer, outer), c + QPointF(outer, outer)));
    p.strokePath(circle(c, outer - 0.4), QPen(withAlpha(colour::engrave, 200), 0.8));
}

// A rune is a stem with a few branches, bars or hooks, in a w x h box
// centred on the origin.
QPainterPath rune(Rng& rng, qreal w, qreal h)
{
    QPainterPath path;
    const qreal t = -h / 2, b = h / 2, l = -w / 2, r = w / 2;
    path.moveTo(0, t);
    path.lineTo(0, b);
    const int features = 1 + rng.below(2);
    for (int f = 0; f < features; ++f) {
        switch (rng.below(7)) {
        case 0: path.moveTo(0, 0); path.lineTo(r, t); break;
        case 1: path.moveTo(0, 0); path.lineTo(l, t); break;
        case 2: path.moveTo(0, -h * 0.1); path.lineTo(r, b * 0.7); break;
        case 3: path.moveTo(l, t * 0.4); path.lineTo(r, t * 0.4); break;
        case 4: path.moveTo(l, t * 0.5); path.lineTo(0, t); path.lineTo(r, t * 0.5); break;
        case 5: path.moveTo(0, t * 0.2); path.lineTo(r, 0); path.lineTo(0, b * 0.2); break;
        default: path.moveTo(0, t); path.lineTo(r, t * 0.55); path.lineTo(r, b * 0.3); break;
        }
    }
    return path;
}

void drawRuneRing(QPainter& p, QPointF c, qreal radius, qreal band)
{
    Rng rng(17);
    QPainterPath runes;
    const int count = std::max(12, static_cast<int>(2 * std::numbers::pi * radius / (band * 1.15)));
    for (int i = 0; i < count; ++i) {
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(360.0 * i / count);
        t.translate(0, -radius);
        runes.addPath(t.map(rune(rng, band * 0.4, band * 0.62)));
    }
    const qreal line = std::max(0.9, band / 16);
    soft(p, runes.boundingRect(), 3, [&](QPainter& lp) {
        lp.strokePath(runes, QPen(withAlpha(colour::cyan, 200), line * 2.6));
    });
    p.strokePath(runes, QPen(colour::cyanLight, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// The night inside the medallion: moon, peaks and the golden pagoda.
void drawEmblemScene(QPainter& p, QPointF c, qreal r, Detail detail)
{
    const bool small = detail == Detail::small;
    p.save();
    p.setClipPath(circle(c, r));
    QRadialGradient sky(c + QPointF(r * 0.3, -r * 0.35), r * 1.5);
    sky.setColorAt(0, QColor(0x3a, 0x7c, 0x9c));
    sky.setColorAt(0.35, QColor(0x17, 0x3c, 0x5a));
    sky.setColorAt(1, QColor(0x07, 0x10, 0x1e));
    p.fillRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), sky);
    if (!small) {
        Rng rng(5);
        stars(p, rng, QRectF(c.x() - r, c.y() - r, 2 * r, r), static_cast<int>(r / 2.5), r / 60);
    }

    const QPointF moon = c + QPointF(r * 0.32, -r * 0.3);
    const qreal moonR = r * (small ? 0.36 : 0.3);
    QRadialGradient halo(moon, moonR * 2.6);
    halo.setColorAt(0, QColor(0xc8, 0xf4, 0xff, 150));
    halo.setColorAt(0.4, QColor(0x6c, 0xd4, 0xf0, 50));
    halo.setColorAt(1, QColor(0x6c, 0xd4, 0xf0, 0));
    p.fillPath(circle(moon, moonR * 2.6), halo);
    QRadialGradient face(moon - QPointF(moonR * 0.35, moonR * 0.35), moonR * 1.4);
    face.setColorAt(0, QColor(0xff, 0xff, 0xff));
    face.setColorAt(0.6, QColor(0xdc, 0xee, 0xf4));
    face.setColorAt(1, QColor(0xa4, 0xc6, 0xd6));
    p.fillPath(circle(moon, moonR), face);
    if (!small) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x7a, 0xa0, 0xb4, 45));
        p.drawEllipse(moon + QPointF(moonR * 0.25, moonR * 0.1), moonR * 0.22, moonR * 0.18);
        p.drawEllipse(moon + QPointF(-moonR * 0.2, moonR * 0.4), moonR * 0.14, moonR * 0.11);
        p.drawEllipse(moon + QPointF(moonR * 0.05, -moonR * 0.35), moonR * 0.1, moonR * 0.08);
    }

    Rng hills(11);
    const Ridge far = karstRidge(hills, c.x() - r, c.x() + r, c.y() + r * 0.5, c.y() + r, r * 0.15,
                                 r * 0.42, 5);
    paintRidge(p, far, QColor(0x1c, 0x3c, 0x55), c.y() + r * 0.2, c.y() + r * 0.75, 90);
    const Ridge near = karstRidge(hills, c.x() - r, c.x() + r, c.y() + r * 0.8, c.y() + r, r * 0.08,
                                  r * 0.3, 4);
    paintRidge(p, near, QColor(0x0a, 0x17, 0x24), c.y() + r * 0.7, c.y() + r, 255);

    if (small) {
        // Three storeys stay apart down to a few pixels and stand clear of the
        // thicker ring; a shadow, an outline or windows would smear them.
        const Pagoda tower = pagoda(c + QPointF(-r * 0.1, r * 0.68), r * 1.35, 3);
        const QRectF tb = tower.body.boundingRect();
        p.fillPath(tower.body, plainGold(tb.topLeft(), tb.bottomRight()));
    } else {
        const Pagoda tower = pagoda(c + QPointF(-r * 0.1, r * 0.8), r * 1.45, 5);
        const QRectF tb = tower.body.boundingRect();
        soft(p, tb, std::max(2, static_cast<int>(r / 20)), [&](QPainter& lp) {
            lp.fillPath(tower.body, QColor(0, 0, 0, 200));
        }, QPainter::CompositionMode_SourceOver);
        p.fillPath(tower.body, metalGold(tb.topLeft(), tb.bottomRight()));
        p.strokePath(tower.body.simplified(), QPen(colour::engrave, std::max(0.7, r / 90)));
        p.fillPath(tower.windows, QColor(0x2a, 0x18, 0x08));
    }
    p.restore();
}

void drawEmblem(QPainter& p, const Emblem& e)
{
    const QPointF c = e.centre;
    const qreal r = e.radius;
    const bool full = e.detail == Detail::full;
    // Without rays the ring is the outline, and a thicker one holds it at menu sizes.
    const qreal ringInner = r * (e.detail == Detail::small ? 0.8 : 0.86);
    const qreal disc = full ? r * 0.665 : ringInner;
    p.save();
    if (e.detail != Detail::small)
        drawRays(p, e);
    // The scene reaches under the ring around it, so no seam shows.
    drawEmblemScene(p, c, disc + 1, e.detail);
    if (full) {
        const qreal bandInner = r * 0.7;
        QRadialGradient band(c, ringInner);
        band.setColorAt(bandInner / ringInner, QColor(0x10, 0x22, 0x34));
        band.setColorAt(1, QColor(0x04, 0x09, 0x10));
        p.fillPath(circle(c, ringInner).subtracted(circle(c, bandInner)), band);
        drawRuneRing(p, c, (ringInner + bandInner) / 2, ringInner - bandInner);
        drawMetalRing(p, c, bandInner, disc);
    }
    if (e.detail == Detail::small)
        drawPlainRing(p, c, r, ringInner);
    else
        drawMetalRing(p, c, r, ringInner);
    if (full) {
        const qreal studR = r * 0.026;
        for (int i = 0; i < rayCount; i += 2) {
            const qreal a = 2 * std::numbers::pi * i / rayCount - std::numbers::pi / 2;
            const QPointF at = c + QPointF(std::cos(a), std::sin(a)) * r * 0.93;
            QRadialGradient g(at - QPointF(studR * 0.4, studR * 0.4), studR * 1.6);
            g.setColorAt(0, colour::goldLight);
            g.setColorAt(1, colour::goldDark);
            p.setPen(QPen(colour::engrave, 0.6));
            p.setBrush(g);
            p.drawEllipse(at, studR, studR);
        }
    }
    // A glassy sheen over the upper half of the disc.
    const QPainterPath sheen = circle(c, disc).intersected(
        circle(c + QPointF(-disc * 0.25, -disc * 0.9), disc * 1.15));
    QLinearGradient gloss(c - QPointF(0, disc), c + QPointF(0, disc * 0.2));
    gloss.setColorAt(0, QColor(255, 255, 255, 55));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillPath(sheen, gloss);
    p.restore();
}

// ---------------------------------------------------------------- skin

QPolygonF windowOutline()
{
    // The artwork's block stands 18 px above the rest; all outer corners are cut.
    return QPolygonF({QPointF(0, 118), QPointF(18, 100), QPointF(458, 100), QPointF(476, 118),
                      QPointF(1109, 118), QPointF(1127, 136), QPointF(1127, 603),
                      QPointF(1109, 621), QPointF(18, 621), QPointF(0, 603)});
}

// Bronze, polished gold and shadow, just inside the outline of a panel.
void goldFrame(QPainter& p, const QPolygonF& outline)
{
    const QRectF box = outline.boundingRect();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour::bronze, 1));
    p.drawPolygon(insetPolygon(outline, 1.5));
    p.setPen(QPen(metalGold(box.topLeft(), box.bottomRight()), 1.2));
    p.drawPolygon(insetPolygon(outline, 3.2));
    p.setPen(QPen(QColor(0, 0, 0, 170), 1));
    p.drawPolygon(insetPolygon(outline, 4.8));
}

void drawPanel(QPainter& p)
{
    const QPolygonF outline = windowOutline();
    QLinearGradient body(0, 100, 0, 621);
    body.setColorAt(0, colour::panelTop);
    body.setColorAt(1, colour::panelBottom);
    p.fillPath(closedPath(insetPolygon(outline, 1)), body);
    // A faint grain keeps the large dark areas from looking flat.
    Rng rng(3);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 9000; ++i) {
        const bool light = rng.below(2) == 0;
        p.setBrush(light ? QColor(255, 230, 190, 7) : QColor(0, 0, 0, 16));
        p.drawRect(QRectF(rng.between(0, 1127), rng.between(100, 621), 1, 1));
    }
    goldFrame(p, outline);
    // Small gold studs on the cut corners.
    for (const QPointF& at : {QPointF(9, 109), QPointF(467, 109), QPointF(1118, 127),
                              QPointF(1118, 612), QPointF(9, 612)}) {
        p.setPen(QPen(colour::engrave, 0.8));
        p.setBrush(metalGold(at - QPointF(3, 3), at + QPointF(3, 3)));
        p.drawPath(diamond(at, 3, 3));
    }
}

void drawArtwork(QPainter& p)
{
    const QRectF frame = layout::artFrame;
    const QPainterPath inside = closedPath(chamfered(frame, 10));
    p.save();
    p.setClipPath(inside);
    QLinearGradient sky(0, frame.top(), 0, frame.bottom());
    sky.setColorAt(0, QColor(0x06, 0x0c, 0x17));
    sky.setColorAt(0.45, QColor(0x10, 0x22, 0x37));
    sky.setColorAt(0.8, QColor(0x1c, 0x35, 0x4a));
    sky.setColorAt(1, QColor(0x16, 0x2a, 0x3a));
    p.fillRect(frame, sky);
    QRadialGradient halo(layout::crestCentre, 280);
    halo.setColorAt(0, QColor(0x6c, 0xc4, 0xe6, 90));
    halo.setColorAt(0.45, QColor(0x3c, 0x84, 0xb0, 30));
    halo.setColorAt(1, QColor(0x3c, 0x84, 0xb0, 0));
    p.fillRect(frame, halo);
    Rng rng(1);
    stars(p, rng, QRectF(frame.left(), frame.top(), frame.width(), 300), 170, 1.0);
    for (const QPointF& at : {QPointF(52, 150), QPointF(420, 210), QPointF(78, 300), QPointF(436, 128),
                              QPointF(396, 318)})
        glint(p, at, 4.5);

    // Moonlit cloud banks drifting behind the crest.
    soft(p, QRectF(20, 200, 440, 120), 9, [](QPainter& lp) {
        lp.setPen(Qt::NoPen);
        lp.setBrush(QColor(0x9c, 0xc4, 0xd8, 34));
        lp.drawEllipse(QRectF(30, 236, 210, 26));
        lp.drawEllipse(QRectF(250, 262, 200, 22));
        lp.drawEllipse(QRectF(120, 292, 260, 20));
    }, QPainter::CompositionMode_SourceOver);

    Rng hills(23);
    const Ridge far = karstRidge(hills, frame.left(), frame.right(), 500, frame.bottom(), 45, 125, 8);
    paintRidge(p, far, QColor(0x22, 0x3c, 0x53), 420, 520, 0);
    soft(p, QRectF(frame.left(), 470, frame.width(), 50), 12, [&](QPainter& lp) {
        lp.fillRect(QRectF(frame.left() - 20, 482, frame.width() + 40, 26), QColor(0x7c, 0xa4, 0xbc, 60));
    }, QPainter::CompositionMode_SourceOver);
    const Ridge mid = karstRidge(hills, frame.left(), frame.right(), 534, frame.bottom(), 30, 90, 9);
    paintRidge(p, mid, QColor(0x13, 0x25, 0x37), 470, 556, 40);
    soft(p, QRectF(frame.left(), 515, frame.width(), 40), 10, [&](QPainter& lp) {
        lp.fillRect(QRectF(frame.left() - 20, 526, frame.width() + 40, 18), QColor(0x8c, 0xb4, 0xc8, 45));
    }, QPainter::CompositionMode_SourceOver);
    const Ridge near = karstRidge(hills, frame.left(), frame.right(), 566, frame.bottom() + 10, 14, 60, 6,
                                  {Peak{392, 38, 80}});
    paintRidge(p, near, QColor(0x09, 0x10, 0x18), 540, 580, 255);

    // A small temple on the nearest peak, its windows lit.
    const QPointF summit = highestPoint(near.crest, 372, 412);
    const Pagoda temple = pagoda(summit + QPointF(0, 5), 50, 4);
    p.fillPath(temple.body, QColor(0x08, 0x0d, 0x14));
    soft(p, temple.windows.boundingRect(), 4, [&](QPainter& lp) {
        lp.fillPath(temple.windows, QColor(0xff, 0xb8, 0x50, 220));
    });
    p.fillPath(temple.windows, QColor(0xff, 0xd2, 0x7a));

    // Fireflies over the valley: the same cold light as the runes.
    Rng motes(29);
    std::vector<std::pair<QPointF, qreal>> flies;
    for (int i = 0; i < 22; ++i)
        flies.emplace_back(QPointF(motes.between(30, 450), motes.between(455, 552)), motes.between(0.6, 1.5));
    soft(p, QRectF(20, 440, 440, 120), 3, [&](QPainter& lp) {
        lp.setPen(Qt::NoPen);
        lp.setBrush(withAlpha(colour::cyan, 170));
        for (const auto& [at, r] : flies)
            lp.drawEllipse(at, r * 2.2, r * 2.2);
    });
    p.setPen(Qt::NoPen);
    p.setBrush(colour::cyanLight);
    for (const auto& [at, r] : flies)
        p.drawEllipse(at, r * 0.7, r * 0.7);
    p.restore();

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 220), 2));
    p.drawPath(closedPath(chamfered(frame.adjusted(-1, -1, 1, 1), 11)));
    p.setPen(QPen(metalGold(frame.topLeft(), frame.bottomRight()), 1));
    p.drawPath(closedPath(chamfered(frame.adjusted(-2.5, -2.5, 2.5, 2.5), 12)));
}

// A gold stud either side of a title, `from` away from its centre, each
// trailing a line that fades out at `to`.
void sideFlourishes(QPainter& p, qreal cx, qreal y, qreal from, qreal to)
{
    for (const qreal side : {-1.0, 1.0}) {
        const qreal inner = cx + side * from;
        const qreal outer = cx + side * to;
        QLinearGradient g(inner, 0, outer, 0);
        g.setColorAt(0, colour::gold);
        g.setColorAt(1, withAlpha(colour::gold, 0));
        p.fillRect(QRectF(std::min(inner, outer), y - 0.5, std::abs(outer - inner), 1), g);
        p.setPen(QPen(colour::engrave, 0.8));
        p.setBrush(metalGold(QPointF(inner - 4, y - 4), QPointF(inner + 4, y + 4)));
        p.drawPath(diamond(QPointF(inner, y), 4, 3));
    }
}

void drawNames(QPainter& p)
{
    const qreal cx = layout::crestCentre.x();
    QFont cjk = bakedFont(cjkFamily, 62, QFont::Bold);
    cjk.setLetterSpacing(QFont::AbsoluteSpacing, 10);
    const QPainterPath name = textPath(QStringLiteral("塔沃伦"), cjk, cx, 356);
    QFont latin = bakedFont(serifFamily, 25, QFont::Bold);
    latin.setLetterSpacing(QFont::AbsoluteSpacing, 9);
    const QPainterPath title = textPath(QStringLiteral("TAVOREN"), latin, cx, 396);

    const QRectF nb = name.boundingRect();
    soft(p, nb.united(title.boundingRect()), 8, [&](QPainter& lp) {
        lp.fillPath(name, QColor(0, 0, 0, 230));
        lp.fillPath(title, QColor(0, 0, 0, 200));
    }, QPainter::CompositionMode_SourceOver);
    soft(p, nb, 10, [&](QPainter& lp) {
        lp.strokePath(name, QPen(QColor(0xe0, 0x90, 0x30, 110), 5));
    });
    p.strokePath(name, QPen(QColor(0x1e, 0x10, 0x04), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(name, metalGold(QPointF(0, nb.top()), QPointF(0, nb.bottom())));
    p.strokePath(name, QPen(QColor(255, 244, 210, 90), 0.6));

    const QRectF tb = title.boundingRect();
    p.strokePath(title, QPen(QColor(0x1e, 0x10, 0x04), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QLinearGradient tg(0, tb.top(), 0, tb.bottom());
    tg.setColorAt(0, colour::goldLight);
    tg.setColorAt(1, colour::gold);
    p.fillPath(title, tg);

    sideFlourishes(p, cx, tb.center().y(), tb.width() / 2 + 14, tb.width() / 2 + 92);
}

void drawHeader(QPainter& p)
{
    const QRectF band(478, 122, 1121 - 478, 66);
    QLinearGradient g(0, band.top(), 0, band.bottom());
    g.setColorAt(0, QColor(0x2a, 0x20, 0x16, 160));
    g.setColorAt(1, QColor(0x12, 0x0e, 0x0a, 0));
    p.fillRect(band, g);

    drawEmblem(p, Emblem{QPointF(505, 158), 16, Detail::plain});

    QFont latin = bakedFont(serifFamily, 25, QFont::Bold);
    latin.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    QPainterPath title;
    title.addText(532, 167, latin, QStringLiteral("Tavoren"));
    const QRectF tb = title.boundingRect();
    soft(p, tb, 4, [&](QPainter& lp) { lp.fillPath(title, QColor(0, 0, 0, 220)); },
         QPainter::CompositionMode_SourceOver);
    p.fillPath(title, metalGold(QPointF(0, tb.top()), QPointF(0, tb.bottom())));
    p.setFont(bakedFont(cjkFamily, 15));
    p.setPen(QColor(0xb8, 0x9c, 0x66));
    p.drawText(QPointF(tb.right() + 12, 166), QStringLiteral("塔沃伦"));

    fadedRule(p, 486, 1000, 180, withAlpha(colour::gold, 170), 0.06);
    p.fillRect(QRectF(486, 181, 514, 1), QColor(0, 0, 0, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(colour::cyan);
    p.drawPath(diamond(QPointF(1006, 180.5), 3, 2.5));

    const QRectF tray = layout::buttonTray;
    p.setPen(QPen(withAlpha(colour::goldDark, 150), 1));
    p.setBrush(QColor(0x07, 0x05, 0x04, 200));
    p.drawRoundedRect(tray, 6, 6);
    p.setPen(QPen(QColor(255, 230, 180, 25), 1));
    p.drawLine(QPointF(tray.left() + 6, tray.bottom() + 1), QPointF(tray.right() - 6, tray.bottom() + 1));
}

void drawBrowserFrame(QPainter& p)
{
    const QRectF b = layout::browser;
    soft(p, b, 5, [&](QPainter& lp) { lp.fillRect(b.adjusted(-4, -4, 4, 4), QColor(0, 0, 0, 210)); },
         QPainter::CompositionMode_SourceOver);
    p.fillRect(b, QColor(0x10, 0x12, 0x16));
    p.setBrush(Qt::NoBrush);
    const auto ring = [&](qreal d, const QBrush& brush) {
        p.setPen(QPen(brush, 1));
        p.drawRect(b.adjusted(-d, -d, d, d));
    };
    ring(0.5, QColor(0, 0, 0));
    ring(1.5, metalGold(b.topLeft(), b.bottomRight()));
    ring(2.5, QColor(0x12, 0x0c, 0x07));
    ring(3.5, withAlpha(colour::goldDark, 160));

    // Gold brackets on the corners, each set with a small cyan stone.
    const qreal off = 6, leg = 18;
    for (const QPointF& corner : {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()}) {
        const qreal sx = corner.x() < b.center().x() ? -1 : 1;
        const qreal sy = corner.y() < b.center().y() ? -1 : 1;
        const QPointF at = corner + QPointF(sx * off, sy * off);
        QPainterPath bracket;
        bracket.moveTo(at + QPointF(-sx * leg, 0));
        bracket.lineTo(at);
        bracket.lineTo(at + QPointF(0, -sy * leg));
        p.strokePath(bracket, QPen(QColor(0, 0, 0, 200), 4, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.strokePath(bracket, QPen(metalGold(at - QPointF(leg, leg), at + QPointF(leg, leg)), 2,
                                   Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        soft(p, QRectF(at, QSizeF(1, 1)), 2, [&](QPainter& lp) {
            lp.fillPath(diamond(at, 3, 3), colour::cyan);
        });
        p.setPen(QPen(colour::engrave, 0.8));
        p.setBrush(colour::cyanLight);
        p.drawPath(diamond(at, 2.5, 2.5));
    }
}

void drawFooter(QPainter& p)
{
    const QRectF f = layout::footer;
    p.fillRect(f, withAlpha(colour::footer, 210));
    fadedRule(p, f.left(), f.right(), f.top() - 1, withAlpha(colour::gold, 120), 0.2);
    p.fillRect(QRectF(f.left(), f.top(), f.width(), 1), QColor(0, 0, 0, 200));

    // The version label is a bright cyan chip: set it in a beam of the same light.
    const QRectF v = layout::version;
    soft(p, v, 4, [&](QPainter& lp) { lp.fillRect(v.adjusted(-2, -2, 2, 2), withAlpha(colour::cyan, 90)); });
    const qreal y = v.center().y() - 0.5;
    QLinearGradient left(946, 0, v.left() - 2, 0);
    left.setColorAt(0, withAlpha(colour::cyan, 0));
    left.setColorAt(1, withAlpha(colour::cyan, 170));
    p.fillRect(QRectF(946, y, v.left() - 2 - 946, 1), left);
    QLinearGradient right(v.right() + 2, 0, 1112, 0);
    right.setColorAt(0, withAlpha(colour::cyan, 170));
    right.setColorAt(1, withAlpha(colour::cyan, 0));
    p.fillRect(QRectF(v.right() + 2, y, 1112 - v.right() - 2, 1), right);
    p.setPen(QPen(withAlpha(colour::cyan, 120), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(v.adjusted(-1.5, -1.5, 1.5, 1.5));
}

// Pixels of a shaped window are either in or out, so the picture is cut hard
// where `mask` is half covered. Forcing a premultiplied pixel opaque lays it
// over black: the anti-aliased edges blend into darkness, never into the outside.
// A window's shape is cut in whole device-independent pixels at every density,
// so `mask` has one pixel for each of them and the cut follows it.
void cutToMask(QImage& img, const QImage& mask)
{
    const int scale = img.width() / mask.width();
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        const auto* in = reinterpret_cast<const QRgb*>(mask.constScanLine(y / scale));
        for (int x = 0; x < img.width(); ++x)
            line[x] = qAlpha(in[x / scale]) >= 128 ? (line[x] | 0xff000000u) : 0u;
    }
}

void cutToOutline(QImage& img, const QPainterPath& outline)
{
    QImage mask(img.deviceIndependentSize().toSize(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter mp(&mask);
        mp.fillPath(outline, Qt::white);
    }
    cutToMask(img, mask);
}

QImage drawSkin(int scale)
{
    QImage img = canvas(layout::skin, scale);
    img.fill(colour::rim);
    const Emblem crest{layout::crestCentre, layout::crestRadius, Detail::full};
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        drawPanel(p);
        drawArtwork(p);
        drawNames(p);
        drawHeader(p);
        drawBrowserFrame(p);
        drawFooter(p);
        drawEmblem(p, crest);
    }
    cutToOutline(img, closedPath(windowOutline()).united(emblemOutline(crest)));
    return img.convertToFormat(QImage::Format_ARGB32);
}

// ---------------------------------------------------------------- buttons

// The over and down pictures of a button are laid over its normal one, so
// each covers the whole button.
enum class Look { normal, over, down };

// A pressed plate is lit from below...
QLinearGradient pressedFill(qreal top, qreal bottom)
{
    QLinearGradient fill(0, top, 0, bottom);
    fill.setColorAt(0, QColor(0x0c, 0x09, 0x06));
    fill.setColorAt(1, QColor(0x26, 0x1c, 0x12));
    return fill;
}

// ...and its upper edge throws a shadow inside it.
QLinearGradient pressedShade(qreal top)
{
    QLinearGradient shade(0, top, 0, top + 6);
    shade.setColorAt(0, QColor(0, 0, 0, 170));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    return shade;
}

// Under the pointer a plate warms up from within; none of the light spills
// out of it, so the picture keeps the outline of the normal one.
void hoverLight(QPainter& p, const QPainterPath& shape)
{
    const QRectF box = shape.boundingRect();
    p.save();
    p.setClipPath(shape);
    soft(p, box, 3, [&](QPainter& lp) {
        lp.setPen(Qt::NoPen);
        lp.setBrush(QColor(0xff, 0xa8, 0x48, 65));
        lp.drawEllipse(QPointF(box.center().x(), box.top() + box.height() * 0.35), box.width() * 0.42,
                       box.height() * 0.42);
    });
    p.restore();
}

QImage drawLinkButton(const QString& label, bool pressed, int scale)
{
    QImage img = canvas(QSize(128, 35), scale, QImage::Format_RGB32);
    img.fill(colour::rim);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plate(1.5, 1.5, 125, 32);
    QLinearGradient fill(0, plate.top(), 0, plate.bottom());
    if (pressed) {
        fill = pressedFill(plate.top(), plate.bottom());
    } else {
        fill.setColorAt(0, QColor(0x44, 0x33, 0x21));
        fill.setColorAt(0.5, QColor(0x24, 0x1a, 0x11));
        fill.setColorAt(1, QColor(0x14, 0x0f, 0x0a));
    }
    p.setPen(QPen(pressed ? QBrush(colour::goldDark) : QBrush(metalGold(plate.topLeft(), plate.bottomRight())), 1));
    p.setBrush(fill);
    p.drawRoundedRect(plate, 3, 3);
    const QRectF inner = plate.adjusted(1.5, 1.5, -1.5, -1.5);
    if (pressed)
        p.fillRect(inner, pressedShade(inner.top()));
    else
        fadedRule(p, inner.left(), inner.right(), inner.top(), QColor(255, 236, 190, 70), 0.15);
    const qreal shift = pressed ? 1 : 0;
    const qreal mid = 17.5 + shift;
    p.setPen(QPen(colour::engrave, 0.7));
    for (const qreal x : {13.0, 115.0}) {
        p.setBrush(pressed ? QBrush(colour::goldDark) : QBrush(metalGold(QPointF(x - 3, mid - 3), QPointF(x + 3, mid + 3))));
        p.drawPath(diamond(QPointF(x + shift, mid), 3, 3));
    }
    const QFont font = bakedFont(cjkFamily, 15, QFont::Bold);
    p.setFont(font);
    const QFontMetricsF fm(font);
    const QPointF at(64 - fm.horizontalAdvance(label) / 2 + shift, mid + (fm.ascent() - fm.descent()) / 2);
    p.setPen(QColor(0, 0, 0, 220));
    p.drawText(at + QPointF(0, 1), label);
    QLinearGradient ink(0, at.y() - fm.ascent(), 0, at.y());
    ink.setColorAt(0, pressed ? QColor(0xd8, 0xba, 0x78) : colour::goldLight);
    ink.setColorAt(1, pressed ? QColor(0xa0, 0x7a, 0x3a) : colour::gold);
    p.setPen(QPen(QBrush(ink), 1));
    p.drawText(at, label);
    return img;
}

// A plate's outline in its picture, the shadow line just inside the outline
// and the glass over its upper half.
struct Face final {
    QSize canvas;
    QRectF box;
    QPainterPath outline, inner, glass;
    qreal rim;
    bool dropShadow;
};

Face chamferedFace(QSize canvas, const QRectF& box, qreal cut, bool dropShadow)
{
    return {canvas,
            box,
            closedPath(chamfered(box, cut)),
            closedPath(chamfered(box.adjusted(1.6, 1.6, -1.6, -1.6), cut - 1)),
            closedPath(chamfered(box.adjusted(1.5, 1.5, -1.5, -1.5), cut - 1)),
            1.2,
            dropShadow};
}

// Round plates get a heavier rim, like the ring of the crest.
Face roundFace(QSize canvas, QPointF c, qreal r)
{
    return {canvas, QRectF(c - QPointF(r, r), QSizeF(2 * r, 2 * r)), circle(c, r), circle(c, r - 2),
            circle(c, r - 1.5), 2.4, false};
}

// Shadow, fill and gold rim of a plate; what it carries comes after.
void drawPlate(QPainter& p, const Face& f, const QBrush& fill, const QBrush& rim)
{
    if (f.dropShadow)
        soft(p, f.box, 1, [&](QPainter& lp) { lp.fillPath(f.outline.translated(0, 1), QColor(0, 0, 0, 200)); },
             QPainter::CompositionMode_SourceOver);
    p.fillPath(f.outline, fill);
    p.strokePath(f.outline, QPen(rim, f.rim));
    p.strokePath(f.inner, QPen(QColor(0, 0, 0, 140), 0.8));
}

void drawGlass(QPainter& p, const Face& f, int alpha)
{
    QLinearGradient sheen(0, f.box.top(), 0, f.box.center().y());
    sheen.setColorAt(0, QColor(255, 255, 255, alpha));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.save();
    p.setClipRect(QRectF(0, 0, f.canvas.width(), f.box.center().y()));
    p.fillPath(f.glass, sheen);
    p.restore();
}

enum class Glyph { minimize, maximize, close };

QImage drawWindowButton(Glyph glyph, const Face& f, Look look, int scale)
{
    QImage img = canvas(f.canvas, scale);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF& box = f.box;
    // Glyph and light are laid out for a 26 px plate; wider plates spread the light.
    const qreal s = box.height() / 26;
    const auto byLook = [&](const QColor& normal, const QColor& over, const QColor& down) {
        return look == Look::over ? over : look == Look::down ? down : normal;
    };
    QRadialGradient fill(box.center() - QPointF(0, 8 * s), 22 * s + (box.width() - box.height()) / 2);
    if (glyph == Glyph::close) {
        fill.setColorAt(0, byLook(QColor(0x6a, 0x1e, 0x16), QColor(0xa8, 0x34, 0x20), QColor(0x3c, 0x0e, 0x0a)));
        fill.setColorAt(1, byLook(QColor(0x22, 0x08, 0x06), QColor(0x40, 0x0e, 0x08), QColor(0x14, 0x04, 0x03)));
    } else {
        fill.setColorAt(0, byLook(QColor(0x3e, 0x30, 0x22), QColor(0x64, 0x4e, 0x34), QColor(0x1e, 0x17, 0x10)));
        fill.setColorAt(1, byLook(QColor(0x14, 0x0f, 0x0b), QColor(0x22, 0x19, 0x10), QColor(0x0a, 0x08, 0x06)));
    }
    drawPlate(p, f, fill,
              look == Look::down ? QBrush(colour::goldDark) : QBrush(metalGold(box.topLeft(), box.bottomRight())));
    if (look == Look::over)
        hoverLight(p, f.inner);
    if (look == Look::down) {
        p.fillPath(f.inner, pressedShade(box.top()));
        p.translate(1, 1);
    }

    QPainterPath mark;
    const QPointF c = box.center();
    switch (glyph) {
    case Glyph::close:
        mark.moveTo(c + QPointF(-5, -5) * s);
        mark.lineTo(c + QPointF(5, 5) * s);
        mark.moveTo(c + QPointF(5, -5) * s);
        mark.lineTo(c + QPointF(-5, 5) * s);
        break;
    case Glyph::maximize:
        mark.addRect(QRectF(c + QPointF(-5, -4.5) * s, c + QPointF(5, 4.5) * s));
        mark.moveTo(c + QPointF(-5, -3) * s);
        mark.lineTo(c + QPointF(5, -3) * s);
        break;
    case Glyph::minimize:
        mark.moveTo(c + QPointF(-6, 4) * s);
        mark.lineTo(c + QPointF(6, 4) * s);
        break;
    }
    p.strokePath(mark.translated(0, 1), QPen(QColor(0, 0, 0, 200), 2.4 * s, Qt::SolidLine, Qt::RoundCap));
    if (look == Look::over)
        soft(p, mark.boundingRect(), 2, [&](QPainter& lp) {
            lp.strokePath(mark, QPen(QColor(0xff, 0xc8, 0x70, 170), 3.5 * s, Qt::SolidLine, Qt::RoundCap));
        });
    p.strokePath(mark, QPen(byLook(colour::goldLight, QColor(0xff, 0xfa, 0xe8), colour::gold), 2.2 * s,
                            Qt::SolidLine, Qt::RoundCap));
    if (look != Look::down)
        drawGlass(p, f, look == Look::over ? 60 : 45);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// A small line drawing lit in the launcher's cyan: strokes and a solid arrowhead.
struct Pictogram final {
    QPainterPath strokes;
    QPolygonF head;
};

// A circular arrow.
Pictogram reloadPictogram(QPointF c)
{
    Pictogram out;
    out.strokes.arcMoveTo(QRectF(c.x() - 5, c.y() - 5, 10, 10), 60);
    out.strokes.arcTo(QRectF(c.x() - 5, c.y() - 5, 10, 10), 60, 270);
    const QPointF tip = out.strokes.pointAtPercent(0);
    out.head = QPolygonF({tip + QPointF(-3.2, -1.6), tip + QPointF(2.6, -2.6), tip + QPointF(0.6, 2.8)});
    return out;
}

// An arrow turning back to the left.
Pictogram returnPictogram(QPointF c)
{
    Pictogram out;
    out.strokes.moveTo(c + QPointF(-2, -2.5));
    out.strokes.lineTo(c + QPointF(1.5, -2.5));
    out.strokes.arcTo(QRectF(c.x() - 2, c.y() - 2.5, 7, 7), 90, -180);
    out.strokes.lineTo(c + QPointF(-3.5, 4.5));
    out.head = QPolygonF({c + QPointF(-6, -2.5), c + QPointF(-1.5, -6.3), c + QPointF(-1.5, 1.3)});
    return out;
}

// An arrow going down into a tray.
Pictogram trayPictogram(QPointF c)
{
    Pictogram out;
    out.strokes.moveTo(c + QPointF(-5, 0.5));
    out.strokes.lineTo(c + QPointF(-5, 4.5));
    out.strokes.lineTo(c + QPointF(5, 4.5));
    out.strokes.lineTo(c + QPointF(5, 0.5));
    out.strokes.moveTo(c + QPointF(0, -5.5));
    out.strokes.lineTo(c + QPointF(0, -1));
    out.head = QPolygonF({c + QPointF(0, 2.5), c + QPointF(-3.2, -1.5), c + QPointF(3.2, -1.5)});
    return out;
}

void drawPictogram(QPainter& p, const Pictogram& g, Look look)
{
    const int glow = look == Look::over ? 220 : look == Look::down ? 60 : 120;
    const QColor ink = look == Look::down ? QColor(0x6c, 0xc8, 0xd4) : colour::cyanLight;
    soft(p, g.strokes.boundingRect(), 2, [&](QPainter& lp) {
        lp.strokePath(g.strokes, QPen(withAlpha(colour::cyan, glow), 2.5));
    });
    p.strokePath(g.strokes, QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(g.head);
}

// A rounded plate with a lit pictogram and a caption.
struct CaptionButton final {
    QSize size;
    QString caption;
    Pictogram pictogram;
    qreal captionCentre;
};

QImage drawCaptionButton(const CaptionButton& b, Look look, int scale)
{
    QImage img = canvas(b.size, scale);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = b.size.width();
    const qreal h = b.size.height();
    const QRectF plate = QRectF(0, 0, w, h).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(0, 0, 0, h);
    if (look == Look::down) {
        fill = pressedFill(0, h);
    } else {
        fill.setColorAt(0, look == Look::over ? QColor(0x52, 0x3e, 0x28) : QColor(0x34, 0x28, 0x1b));
        fill.setColorAt(1, look == Look::over ? QColor(0x1c, 0x15, 0x0e) : QColor(0x12, 0x0e, 0x0a));
    }
    p.setPen(QPen(look == Look::down ? QBrush(colour::goldDark) : QBrush(metalGold(plate.topLeft(), plate.bottomRight())), 1));
    p.setBrush(fill);
    p.drawRoundedRect(plate, 4, 4);
    QPainterPath inside;
    inside.addRoundedRect(plate.adjusted(1, 1, -1, -1), 3, 3);
    if (look == Look::down) {
        p.fillPath(inside, pressedShade(plate.top() + 1));
        p.translate(1, 1);
    } else {
        fadedRule(p, 4, w - 4, 2, QColor(255, 236, 190, look == Look::over ? 90 : 50), 0.2);
        if (look == Look::over)
            hoverLight(p, inside);
    }
    drawPictogram(p, b.pictogram, look);

    const QFont font = bakedFont(cjkFamily, 12);
    p.setFont(font);
    const QFontMetricsF fm(font);
    const QPointF at(b.captionCentre - fm.horizontalAdvance(b.caption) / 2,
                     plate.center().y() + (fm.ascent() - fm.descent()) / 2);
    p.setPen(QColor(0, 0, 0, 200));
    p.drawText(at + QPointF(0, 1), b.caption);
    p.setPen(look == Look::over ? QColor(0xff, 0xf2, 0xd0) : look == Look::down ? QColor(0xc0, 0xa4, 0x70)
                                                                                 : QColor(0xec, 0xd6, 0xa0));
    p.drawText(at, b.caption);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

QImage drawNotice(int scale)
{
    QImage img = canvas(QSize(339, 37), scale);
    img.fill(Qt::transparent);
    QPainter p(&img);
    const QFont font = bakedFont(cjkFamily, 11);
    p.setFont(font);
    const QFontMetricsF fm(font);
    const std::array<QString, 2> lines{
        QStringLiteral("抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。"),
        QStringLiteral("适度游戏益脑，沉迷游戏伤身。合理安排时间，享受健康生活。")};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QPointF at(169.5 - fm.horizontalAdvance(lines[i]) / 2, 14 + 16 * static_cast<qreal>(i));
        p.setPen(QColor(0, 0, 0, 190));
        p.drawText(at + QPointF(0, 1), lines[i]);
        p.setPen(colour::textMuted);
        p.drawText(at, lines[i]);
    }
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// The application icon at one size, drawn at that size so every pixel is meant.
QImage drawIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const Detail detail = size >= 128 ? Detail::full : size >= 48 ? Detail::plain : Detail::small;
    // Without rays the medallion itself fills the square.
    const qreal radius = detail == Detail::small ? size / 2.0 - 0.5 : size * 111 / 256.0;
    drawEmblem(p, Emblem{QPointF(size / 2.0, size / 2.0), radius, detail});
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// ---------------------------------------------------------------- game window

namespace titleBar {
constexpr int height = 45;
const QSize background(1500, height);
const QSize strip(420, height);
const QPointF crest(24, 22.5);
constexpr qreal crestRadius = 17;
} // namespace titleBar

// Dark bronze brushed along the bar, light on its upper edge and a gold rule at
// its foot. Nothing runs across the bar, so the picture survives stretching.
void drawTitlePanel(QPainter& p, qreal width, const QBrush& rule, std::uint64_t seed)
{
    const qreal h = titleBar::height;
    QLinearGradient body(0, 0, 0, h);
    body.setColorAt(0, QColor(0x30, 0x25, 0x19));
    body.setColorAt(0.4, colour::panelTop);
    body.setColorAt(1, QColor(0x0b, 0x09, 0x07));
    p.fillRect(QRectF(0, 0, width, h), body);
    Rng rng(seed);
    for (int i = 0; i < width / 4; ++i) {
        const bool light = rng.below(2) == 0;
        const QRectF streak(rng.between(-200, width), 2 + rng.below(39), rng.between(40, 320), 1);
        p.fillRect(streak, light ? QColor(255, 230, 190, 8) : QColor(0, 0, 0, 22));
    }
    QLinearGradient sheen(0, 1, 0, 16);
    sheen.setColorAt(0, QColor(255, 236, 200, 24));
    sheen.setColorAt(1, QColor(255, 236, 200, 0));
    p.fillRect(QRectF(0, 1, width, 15), sheen);
    p.fillRect(QRectF(0, 0, width, 1), QColor(255, 226, 170, 40));
    p.fillRect(QRectF(0, h - 4, width, 1), QColor(0, 0, 0, 110));
    p.fillRect(QRectF(0, h - 3, width, 1), withAlpha(colour::goldDark, 170));
    p.fillRect(QRectF(0, h - 2, width, 1), rule);
    p.fillRect(QRectF(0, h - 1, width, 1), colour::rim);
}

QImage drawTitleBackground(int scale)
{
    QImage img = canvas(titleBar::background, scale);
    QPainter p(&img);
    const qreal w = titleBar::background.width();
    // The rule glints under the title and ends in the gold the button strip starts with.
    QLinearGradient rule(0, 0, w, 0);
    rule.setColorAt(0, colour::goldDark);
    rule.setColorAt(0.1, colour::gold);
    rule.setColorAt(0.4, colour::goldLight);
    rule.setColorAt(0.75, colour::gold);
    drawTitlePanel(p, w, rule, 41);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// A recess for buttons, darker than the bar and edged in dark gold along `rim`;
// `corner` closes it round the outside of the picture.
void drawSeat(QPainter& p, const QPolygonF& rim, QPointF corner)
{
    QPolygonF shape = rim;
    shape << corner;
    p.fillPath(closedPath(shape), QColor(0x06, 0x05, 0x04, 215));
    QPainterPath edge;
    edge.addPolygon(rim);
    p.strokePath(edge.translated(0, 1), QPen(QColor(255, 230, 180, 30), 1));
    p.strokePath(edge, QPen(withAlpha(colour::goldDark, 220), 1));
}

QImage drawButtonStrip(int scale)
{
    QImage img = canvas(titleBar::strip, scale);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = titleBar::strip.width();
    QLinearGradient rule(0, 0, w, 0);
    rule.setColorAt(0.9, colour::gold);
    rule.setColorAt(1, colour::goldDark);
    drawTitlePanel(p, w, rule, 43);
    // The window controls hang from the top edge and the text buttons stand on
    // the rule; parallel shoulders part the two seats.
    drawSeat(p, QPolygonF({QPointF(270.5, -1), QPointF(300, 28.5), QPointF(w + 1, 28.5)}), QPointF(w + 1, -1));
    drawSeat(p, QPolygonF({QPointF(-1, 15.5), QPointF(254, 15.5), QPointF(281.5, 43)}), QPointF(-1, 43));
    const QPointF stud(276.5, 22);
    p.setPen(QPen(colour::engrave, 0.8));
    p.setBrush(metalGold(stud - QPointF(4, 4), stud + QPointF(4, 4)));
    p.drawPath(diamond(stud, 4, 4));
    p.setBrush(colour::cyanLight);
    p.drawPath(diamond(stud, 2, 2));
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// The crest, with a bar running right into the name plate the badge lays over it.
QImage drawGameLogo(int scale)
{
    const QSize size(110, titleBar::height);
    QImage img = canvas(size, scale);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bar(titleBar::crest.x(), 16, size.width() - titleBar::crest.x(), 13);
    QLinearGradient body(0, bar.top(), 0, bar.bottom());
    body.setColorAt(0, QColor(0x3c, 0x2e, 0x1e));
    body.setColorAt(1, QColor(0x12, 0x0d, 0x08));
    p.fillRect(bar, body);
    p.fillRect(QRectF(bar.left(), bar.top(), bar.width(), 1), colour::gold);
    p.fillRect(QRectF(bar.left(), bar.bottom() - 1, bar.width(), 1), colour::goldDark);
    const Emblem crest{titleBar::crest, titleBar::crestRadius, Detail::plain};
    soft(p, emblemOutline(crest).boundingRect(), 2, [&](QPainter& lp) {
        lp.fillPath(emblemOutline(crest).translated(0, 1), QColor(0, 0, 0, 200));
    }, QPainter::CompositionMode_SourceOver);
    drawEmblem(p, crest);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// The name plate, laid over the end of the logo's bar.
QImage drawGameBadge(int scale)
{
    const Face plate = chamferedFace(QSize(101, 41), QRectF(0.5, 6.5, 98, 28), 6, true);
    QImage img = canvas(plate.canvas, scale);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF& box = plate.box;
    QLinearGradient fill(0, box.top(), 0, box.bottom());
    fill.setColorAt(0, QColor(0x3e, 0x30, 0x22));
    fill.setColorAt(0.55, QColor(0x1a, 0x14, 0x0e));
    fill.setColorAt(1, QColor(0x0c, 0x09, 0x07));
    drawPlate(p, plate, fill, metalGold(box.topLeft(), box.bottomRight()));
    QFont latin = bakedFont(serifFamily, 18, QFont::Bold);
    latin.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    const QPainterPath name = textPath(QStringLiteral("Tavoren"), latin, box.center().x(), 27);
    const QRectF nb = name.boundingRect();
    soft(p, nb, 2, [&](QPainter& lp) { lp.fillPath(name.translated(0, 1), QColor(0, 0, 0, 230)); },
         QPainter::CompositionMode_SourceOver);
    p.strokePath(name, QPen(colour::engrave, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(name, metalGold(QPointF(0, nb.top()), QPointF(0, nb.bottom())));
    drawGlass(p, plate, 30);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// ---------------------------------------------------------------- countdown window

// The countdown window is see-through where it is pure blue, by colour key
// rather than by alpha: every pixel of its pictures is either solid or gone,
// and none may be that blue.
QImage keyed(QImage img)
{
    img.convertTo(QImage::Format_ARGB32_Premultiplied);
    // The mask is the picture's own coverage, averaged over each device-independent pixel.
    cutToMask(img, img.scaled(img.deviceIndependentSize().toSize(), Qt::IgnoreAspectRatio,
                              Qt::SmoothTransformation));
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        if (std::find(line, line + img.width(), qRgb(0, 0, 0xff)) != line + img.width())
            throw std::runtime_error("a countdown picture has the see-through blue in it");
    }
    return img.convertToFormat(QImage::Format_ARGB32);
}

QImage drawCountdownPlaque(int scale)
{
    const QSize size(280, 66);
    QImage img = canvas(size, scale);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPolygonF outline = chamfered(QRectF(QPointF(0, 0), size), 5);
    p.fillPath(closedPath(outline), colour::rim);
    QLinearGradient body(0, 0, 0, size.height());
    body.setColorAt(0, colour::panelTop);
    body.setColorAt(1, colour::panelBottom);
    p.fillPath(closedPath(insetPolygon(outline, 1)), body);
    goldFrame(p, outline);

    // The heading stands over the countdown line the window writes below it,
    // clear of the close button on the upper left corner.
    const qreal cx = 152;
    QFont cjk = bakedFont(cjkFamily, 15, QFont::Bold);
    cjk.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    const QPainterPath heading = textPath(QStringLiteral("感谢您的游玩"), cjk, cx, 27);
    const QRectF hb = heading.boundingRect();
    p.strokePath(heading, QPen(QColor(0x1e, 0x10, 0x04), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(heading, metalGold(QPointF(0, hb.top()), QPointF(0, hb.bottom())));
    sideFlourishes(p, cx, hb.center().y(), hb.width() / 2 + 12, hb.width() / 2 + 70);
    fadedRule(p, 40, 264, 36, withAlpha(colour::gold, 110), 0.2);
    p.end();
    return keyed(img);
}

// Carries `path` on from where it stands, heading `heading` (radians), into a
// scroll curling to the `turn` side (+1 or -1) round a circle of radius `r`,
// and puts a bead on its end.
void addScroll(QPainterPath& path, QPainterPath& beads, qreal heading, qreal r, int turn)
{
    const QPointF from = path.currentPosition();
    const QPointF centre = from + QPointF(-std::sin(heading), std::cos(heading)) * r * turn;
    const qreal start = std::atan2(from.y() - centre.y(), from.x() - centre.x());
    QPointF at = from;
    for (int step = 1; step <= 24; ++step) {
        const qreal t = step / 24.0;
        const qreal a = start + turn * t * 1.3 * std::numbers::pi;
        at = centre + QPointF(std::cos(a), std::sin(a)) * r * (1 - 0.4 * t);
        path.lineTo(at);
    }
    beads.addEllipse(at, 1.8, 1.8);
}

// Gold filigree clasping a corner of the plaque. `corner` is where that corner
// falls in this picture, `out` points away from the plaque, and the rails reach
// `arms` back along its edges.
QImage drawOrnament(QSize size, QPointF corner, QPointF out, QSizeF arms, int scale)
{
    QImage img = canvas(size, scale);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn for a corner at the origin with the plaque up and to the left of
    // it: one half along the lower edge, the other its mirror image along the
    // right edge, then the whole turned to face the right way.
    const qreal off = 2;
    QPainterPath wire, solid;
    const QTransform mirror(0, 1, 1, 0, 0, 0);
    for (const bool mirrored : {false, true}) {
        const qreal reach = mirrored ? arms.height() : arms.width();
        QPainterPath w, s;
        w.moveTo(-reach + 3, off);
        w.lineTo(off, off);
        w.moveTo(off + 4, off + 3);
        w.cubicTo(off + 5, off + 11, -4, off + 12, -10, off + 10);
        addScroll(w, s, std::numbers::pi + 0.3, 5.5, 1);
        s.addPath(diamond(QPointF(-reach + 3, off), 2.5, 2.5));
        const QTransform flip = mirrored ? mirror : QTransform();
        wire.addPath(flip.map(w));
        solid.addPath(flip.map(s));
    }
    solid.addPath(closedPath(QPolygonF({QPointF(off + 3, off + 3), QPointF(off + 10, off + 6),
                                        QPointF(off + 17, off + 17), QPointF(off + 6, off + 10)})));
    solid = solid.united(diamond(QPointF(off, off), 5, 5));

    QTransform toCorner;
    toCorner.translate(corner.x(), corner.y());
    toCorner.scale(out.x(), out.y());
    wire = toCorner.map(wire);
    solid = toCorner.map(solid);
    const QLinearGradient metal = metalGold(QPointF(0, 0), QPointF(size.width(), size.height()));
    p.strokePath(wire, QPen(colour::engrave, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.strokePath(solid, QPen(colour::engrave, 2));
    p.strokePath(wire, QPen(metal, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(solid, metal);
    p.setPen(QPen(colour::engrave, 1));
    p.setBrush(colour::cyanLight);
    p.drawPath(diamond(toCorner.map(QPointF(off, off)), 2.8, 2.8));
    p.end();
    return keyed(img);
}

void save(const QImage& img, const QDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    if (!img.save(path, "PNG"))
        throw std::runtime_error("cannot write " + path.toStdString());
}

// A skin picture for both densities, "<stem>.png" and "<stem>@2x.png"; `draw`
// takes the device pixels per device-independent pixel.
template <typename Draw>
void saveScaled(const QDir& dir, const QString& stem, const Draw& draw)
{
    save(draw(1), dir, stem + QStringLiteral(".png"));
    save(draw(2), dir, stem + QStringLiteral("@2x.png"));
}

} // namespace

int main(int argc, char* argv[])
{
    // Drawing text needs a GUI application, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <assets-folder>\n", argv[0]);
        return 2;
    }
    try {
        const QDir root(QString::fromLocal8Bit(argv[1]));
        const auto folder = [&](const QString& name) {
            if (!root.mkpath(name))
                throw std::runtime_error("cannot create the folder " + name.toStdString());
            return QDir(root.filePath(name));
        };
        const QDir launcher = folder(QStringLiteral("launcher"));
        saveScaled(launcher, QStringLiteral("skin"), drawSkin);
        saveScaled(launcher, QStringLiteral("notice"), drawNotice);
        const std::array<QString, 4> links{QStringLiteral("官方网站"), QStringLiteral("充值中心"),
                                           QStringLiteral("客服中心"), QStringLiteral("游戏中心")};
        for (std::size_t i = 0; i < links.size(); ++i) {
            const QString stem = QStringLiteral("link%1").arg(i + 1);
            saveScaled(launcher, stem, [&](int scale) { return drawLinkButton(links[i], false, scale); });
            saveScaled(launcher, stem + QStringLiteral("_down"),
                       [&](int scale) { return drawLinkButton(links[i], true, scale); });
        }
        const Face launcherFace = chamferedFace(QSize(31, 33), QRectF(2.5, 3.5, 26, 26), 6, true);
        saveScaled(launcher, QStringLiteral("minimize"),
                   [&](int scale) { return drawWindowButton(Glyph::minimize, launcherFace, Look::normal, scale); });
        saveScaled(launcher, QStringLiteral("close"),
                   [&](int scale) { return drawWindowButton(Glyph::close, launcherFace, Look::normal, scale); });
        const CaptionButton clearCache{QSize(88, 21), QStringLiteral("清除缓存"), reloadPictogram(QPointF(13, 10.5)), 52};
        saveScaled(launcher, QStringLiteral("clearcache"),
                   [&](int scale) { return drawCaptionButton(clearCache, Look::normal, scale); });
        save(drawIcon(256), folder(QStringLiteral("icon")), QStringLiteral("tavoren.png"));
        // The desktop's icon theme: the sizes that menus, panels and launchers ask for.
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            save(drawIcon(size), folder(QStringLiteral("icon/hicolor/%1x%1/apps").arg(size)),
                 QStringLiteral("tavoren.png"));
        }

        // A button's over and down pictures are named after its normal one.
        const auto saveLooks = [](const QDir& dir, const QString& stem, const auto& draw) {
            const std::array<std::pair<Look, QString>, 3> looks{
                {{Look::normal, QString()}, {Look::over, QStringLiteral("_over")}, {Look::down, QStringLiteral("_down")}}};
            for (const auto& [look, suffix] : looks)
                saveScaled(dir, stem + suffix, [&](int scale) { return draw(look, scale); });
        };

        const QDir game = folder(QStringLiteral("game"));
        saveScaled(game, QStringLiteral("title_background"), drawTitleBackground);
        saveScaled(game, QStringLiteral("button_strip"), drawButtonStrip);
        saveScaled(game, QStringLiteral("logo"), drawGameLogo);
        saveScaled(game, QStringLiteral("badge"), drawGameBadge);
        const Face wide = chamferedFace(QSize(57, 24), QRectF(0.5, 0.5, 56, 23), 4, false);
        const Face narrow = chamferedFace(QSize(29, 24), QRectF(0.5, 0.5, 28, 23), 4, false);
        const auto windowButton = [&](const QString& stem, Glyph glyph, const Face& face) {
            saveLooks(game, stem, [&](Look look, int scale) { return drawWindowButton(glyph, face, look, scale); });
        };
        windowButton(QStringLiteral("close"), Glyph::close, wide);
        windowButton(QStringLiteral("size"), Glyph::maximize, narrow);
        windowButton(QStringLiteral("minimize"), Glyph::minimize, narrow);
        const auto captionButton = [&](const QString& stem, const QString& caption, const Pictogram& pictogram) {
            const CaptionButton button{QSize(81, 24), caption, pictogram, 48};
            saveLooks(game, stem, [&](Look look, int scale) { return drawCaptionButton(button, look, scale); });
        };
        const QPointF mark(14, 12);
        captionButton(QStringLiteral("hide"), QStringLiteral("隐藏窗口"), trayPictogram(mark));
        captionButton(QStringLiteral("refresh"), QStringLiteral("刷新游戏"), reloadPictogram(mark));
        captionButton(QStringLiteral("back"), QStringLiteral("返回大厅"), returnPictogram(mark));

        const QDir countdown = folder(QStringLiteral("countdown"));
        saveScaled(countdown, QStringLiteral("plaque"), drawCountdownPlaque);
        // Each ornament clasps one corner of the plaque, which lies at 32,32 280x66 in the window.
        const auto ornament = [&](const QString& stem, QSize size, QPointF corner, QPointF out, QSizeF arms) {
            saveScaled(countdown, stem, [&](int scale) { return drawOrnament(size, corner, out, arms, scale); });
        };
        ornament(QStringLiteral("ornament_top_left"), QSize(62, 43), QPointF(26, 24), QPointF(-1, -1), QSizeF(36, 19));
        ornament(QStringLiteral("ornament_top_right"), QSize(45, 59), QPointF(19, 23), QPointF(1, -1), QSizeF(19, 36));
        ornament(QStringLiteral("ornament_bottom_right"), QSize(67, 43), QPointF(41, 20), QPointF(1, 1), QSizeF(41, 20));
        ornament(QStringLiteral("ornament_bottom_left"), QSize(49, 57), QPointF(26, 36), QPointF(-1, 1), QSizeF(23, 36));
        const Face roundClose = roundFace(QSize(35, 34), QPointF(17.5, 17), 15);
        saveLooks(countdown, QStringLiteral("close"), [&](Look look, int scale) {
            return keyed(drawWindowButton(Glyph::close, roundClose, look, scale));
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavoren-draw-assets: %s\n", e.what());
        return 1;
    }
    return 0;
}
