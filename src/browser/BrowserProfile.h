#pragma once

class QWebEngineProfile;

// The program's one persistent browser profile: disk cache and cookies survive
// restarts. Both windows' browsers share it; it is destroyed after their pages.
namespace BrowserProfile {

// Must run before the QApplication exists: makes "client:" addresses loadable,
// so that a page's hand-off navigation commits instead of being refused.
void registerSchemes();

// Created on first use.
QWebEngineProfile* instance();

// Destroys the profile; every page using it must already be gone.
void release();

}
