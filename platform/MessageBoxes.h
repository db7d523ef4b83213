#pragma once
// The message boxes a user must see. The window shows them with QMessageBox; tests
// record text and icon and answer from a script instead of blocking.

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace canrx {

enum class MessageIcon { Stop, Warning, Question, Information };
// YesNoDefaultNo: a question whose Yes destroys something, so Enter must not say it.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoDefaultNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual MessageAnswer Show(const std::string& text, MessageIcon icon, MessageButtons buttons) = 0;

    // The title of the boxes from now on: the window names its station there, so that
    // the boxes of two windows tell which one speaks. Empty: the application's name.
    void SetCaption(std::string caption) { m_caption = std::move(caption); }
    const std::string& Caption() const { return m_caption; }

private:
    std::string m_caption;
};

class RecordingMessageBoxes final : public MessageBoxes {
public:
    struct Shown {
        std::string text;
        MessageIcon icon;
        MessageButtons buttons;
        std::string caption;
    };

    MessageAnswer Show(const std::string& text, MessageIcon icon, MessageButtons buttons) override
    {
        m_shown.push_back({text, icon, buttons, Caption()});
        if (m_whileShown)
            m_whileShown();
        if (m_answers.empty())
            return buttons == MessageButtons::Ok || buttons == MessageButtons::OkCancel ? MessageAnswer::Ok
                                                                                        : MessageAnswer::Yes;
        const MessageAnswer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    void QueueAnswer(MessageAnswer answer) { m_answers.push_back(answer); }
    // Runs while a box is up, as the modal box's own event loop runs the program on.
    void SetWhileShown(std::function<void()> whileShown) { m_whileShown = std::move(whileShown); }
    const std::vector<Shown>& ShownMessages() const { return m_shown; }
    void Clear() { m_shown.clear(); }

private:
    std::vector<Shown> m_shown;
    std::deque<MessageAnswer> m_answers;
    std::function<void()> m_whileShown;
};

} // namespace canrx
