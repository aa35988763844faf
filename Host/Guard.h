#pragma once

#include <QString>

#include <functional>

/// Runs a call into a component so that nothing it throws reaches Qt's event loop, which cannot pass an exception on.
/// Returns the text of what was thrown; empty when nothing was.
QString CallGuarded(const std::function<void()>& call);
