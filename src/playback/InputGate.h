#pragma once
// While a play run works, no user action may reach the program's windows, but the
// windows keep painting: TInputGate swallows mouse, key, wheel and touch input for
// as long as it lives, and WaitPainting waits in a local event loop that goes on
// handling paint, timer and other non-input events. A modal dialog that opens
// meanwhile (the result of an export, say) still takes its input, so it can be
// answered.
#include <QObject>
#include <chrono>
#include <functional>

namespace vistrak {

class TInputGate : public QObject {
public:
    TInputGate();   // starts swallowing input at once
    ~TInputGate() override;
    // Delivers the input that arrived meanwhile, so that it is swallowed too.
    void Drain();
    static bool IsUserInput(int eventType);
    // True for the active modal dialog and everything inside it.
    static bool IsForModalDialog(QObject* watched);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Tests `done` and, while it is false, handles events for `poll` and tests again.
void WaitPainting(const std::function<bool()>& done, std::chrono::milliseconds poll);

} // namespace vistrak
