#pragma once
// The window's side of closing. The user's close and the main application's close query
// share one semaphore in the link, so only one of them asks at a time. An agreed close
// tells the main application (client state "closing") and gives it CloseDelayMs to take
// that in before the window goes; a close the main application orders goes at once.

#include <QObject>

#include <functional>
#include <optional>

namespace canrx {

class MainAppLink;

class CloseNegotiation {
public:
    static constexpr int CloseDelayMs = 200;

    // mayClose asks the document (the save question); close closes the window again.
    CloseNegotiation(MainAppLink& link, std::function<bool()> mayClose, std::function<void()> close);

    // The question itself: remembers the answer until Forget().
    bool MayClose();
    // Whether the last question was answered with yes.
    bool Agreed() const { return m_answer.value_or(false); }
    void Forget() { m_answer.reset(); }

    // Closes without questions at the next close event.
    void CloseNow() { m_closeNow = true; }
    // A close event arrived: true when the window goes now; otherwise the question runs
    // and, agreed, the window closes after the delay.
    bool OnCloseEvent();

private:
    MainAppLink& m_link;
    std::function<bool()> m_mayClose;
    std::function<void()> m_close;
    QObject m_timerContext;  // cancels a pending delayed close when the window goes
    std::optional<bool> m_answer;
    bool m_closeNow = false;
    bool m_pending = false;
};

} // namespace canrx
