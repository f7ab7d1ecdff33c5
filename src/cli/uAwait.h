#pragma once

#include <QEventLoop>
#include <functional>
#include <optional>

// Runs the event loop until the operation that AStart begins reports through the callback it is
// handed, and answers what it reported.
template <typename T> T Await(const std::function<void(std::function<void(T)>)>& AStart)
{
    QEventLoop loop;
    std::optional<T> result;
    AStart([&](T AValue) {
        result = std::move(AValue);
        loop.quit();
    });
    if (!result)
        loop.exec();
    return *result;
}
