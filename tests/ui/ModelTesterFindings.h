#pragma once
// Collects what QAbstractItemModelTester finds while it runs in Warning mode. Qt reports
// the findings through its message handler, which gtest never sees, so a test reads them
// from here and fails on any.

#include <QMessageLogContext>
#include <QStringList>

#include <string>

namespace canrx::uitest {

class ModelTesterFindings {
public:
    ModelTesterFindings()
    {
        Findings().clear();
        m_previous = qInstallMessageHandler(&Record);
    }
    ~ModelTesterFindings() { qInstallMessageHandler(m_previous); }
    ModelTesterFindings(const ModelTesterFindings&) = delete;
    ModelTesterFindings& operator=(const ModelTesterFindings&) = delete;

    // One finding a line; empty while every attached model kept the rules.
    std::string Text() const { return Findings().join(QLatin1Char('\n')).toStdString(); }

private:
    static QStringList& Findings()
    {
        static QStringList findings;
        return findings;
    }

    static void Record(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type != QtDebugMsg && text.contains(QLatin1String("FAIL")))
            Findings() << text;
    }

    QtMessageHandler m_previous = nullptr;
};

} // namespace canrx::uitest
