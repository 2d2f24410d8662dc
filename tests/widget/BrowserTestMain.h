#pragma once

#include "browser/BrowserProfile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QtTest>

// QTEST_MAIN for tests that make web pages: the engine wants shared GL
// contexts and our URL schemes before the application exists.
#define TAVOREN_BROWSER_TEST_MAIN(TestClass)                 \
    int main(int argc, char** argv)                         \
    {                                                       \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); \
        BrowserProfile::registerSchemes();                  \
        QApplication app(argc, argv);                       \
        TestClass test;                                     \
        return QTest::qExec(&test, argc, argv);             \
    }
