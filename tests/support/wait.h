#pragma once
// Waiting in a GoogleTest case: the event loop runs while the condition is
// false; a timeout is a failure of the case (use with ASSERT_TRUE/EXPECT_TRUE).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <utility>

namespace tv {

template <class Condition>
::testing::AssertionResult eventually(Condition&& condition, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (std::forward<Condition>(condition)()) return ::testing::AssertionSuccess();
        if (t.elapsed() >= timeoutMs)
            return ::testing::AssertionFailure() << "condition still false after " << timeoutMs << " ms";
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

} // namespace tv
