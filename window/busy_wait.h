#pragma once

#include <QString>
#include <functional>

namespace dovavev::qt {

// What a long piece of work asks, now and then, to know whether it should give up.
using StopAsked = std::function<bool()>;

// Runs `work` on a thread of its own while the window's thread keeps answering: the pointer
// shows the window busy and, after a moment, a note saying `what` offers "取消". `work` is
// told to stop by 取消 or by a signal to end the program (it should then return soon); the
// call returns once `work` has. True unless 取消 or the signal asked it to stop.
bool WaitWhileWorking(const QString& what, const std::function<void(const StopAsked&)>& work);

}  // namespace dovavev::qt
