#pragma once

#include "Host/HostApplication.h"
#include "Host/MainFrame.h"

#include <gtest/gtest.h>

#include <QTest>

/// The host's main window, shown and exposed before each test, as a person sees it.
class CShownFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_frame));
    }

    CHostApplication& m_host = *CHostApplication::Instance();
    CMainFrame& m_frame = m_host.MainFrame();
};
