#pragma once

#include "TestLan.h"

#include <QTest>

// Skips the test function it stands in (or, in initTestCase, the whole suite) where no test network
// can be made: not root, or no "ip netns".
#define SKIP_WITHOUT_TEST_LAN()                                                                              \
    do {                                                                                                     \
        const QString testLanUnavailable = TestLan::Unavailable();                                           \
        if (!testLanUnavailable.isEmpty())                                                                   \
            QSKIP(qPrintable(QStringLiteral("needs a test network: ") + testLanUnavailable));                \
    } while (false)
