#pragma once

#include "app/form.h"

// Where the window's events meet their handlers: the one place that knows every subsystem.
namespace dovavev::qt {

// Connects the events of every control of `form` to their handlers. Called once, by whoever
// makes the form, before its Load.
void ConnectEvents(Form1& form);

// A form whose events reach their handlers from the start.
class ConnectedForm : public Form1 {
  public:
    explicit ConnectedForm(Platform& services) : Form1(services) { ConnectEvents(*this); }
};

}  // namespace dovavev::qt
