#include "CloseNegotiation.h"

#include "link/MainAppLink.h"

#include <QTimer>

namespace canrx {

CloseNegotiation::CloseNegotiation(MainAppLink& link, std::function<bool()> mayClose, std::function<void()> close)
    : m_link(link), m_mayClose(std::move(mayClose)), m_close(std::move(close))
{
}

bool CloseNegotiation::MayClose()
{
    m_answer = m_mayClose();
    return *m_answer;
}

bool CloseNegotiation::OnCloseEvent()
{
    if (m_closeNow)
        return true;
    if (m_pending || !m_link.TryTakeCloseSemaphore())
        return false;
    if (MayClose()) {
        m_link.SendClientState(false);
        m_pending = true;
        // The main application gets a moment to take the closing in before the link goes.
        QTimer::singleShot(CloseDelayMs, &m_timerContext, [this] {
            m_closeNow = true;
            m_close();
        });
    }
    m_link.ReleaseCloseSemaphore();
    return false;
}

} // namespace canrx
