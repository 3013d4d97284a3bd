#pragma once

#include <functional>

class QObject;

// A plain event handler that gets only its sender.
using TNotifyEvent = std::function<void(QObject *Sender)>;
