#include "QtPlatform.h"

#include <QCoreApplication>
#include <QDate>
#include <QGuiApplication>
#include <QLocale>
#include <QPalette>
#include <QPointer>

#include <atomic>

namespace canrx {

namespace {

QString Path(const std::string& section, const std::string& key)
{
    return QString::fromStdString(section) + '/' + QString::fromStdString(key);
}

} // namespace

QSettingsStore::QSettingsStore(const std::string& applicationName)
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, Organisation,
                                             QString::fromStdString(applicationName)))
{
}

std::unique_ptr<QSettingsStore> QSettingsStore::ForFile(const std::string& path)
{
    return std::unique_ptr<QSettingsStore>(
        new QSettingsStore(std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat)));
}

int QSettingsStore::GetInt(const std::string& section, const std::string& key, int defaultValue) const
{
    bool ok = false;
    const int value = m_settings->value(Path(section, key)).toInt(&ok);
    return ok ? value : defaultValue;
}

void QSettingsStore::SetInt(const std::string& section, const std::string& key, int value)
{
    m_settings->setValue(Path(section, key), value);
}

std::string QSettingsStore::GetString(const std::string& section, const std::string& key,
                                      const std::string& defaultValue) const
{
    const QVariant value = m_settings->value(Path(section, key));
    return value.isValid() ? value.toString().toStdString() : defaultValue;
}

void QSettingsStore::SetString(const std::string& section, const std::string& key, const std::string& value)
{
    m_settings->setValue(Path(section, key), QString::fromStdString(value));
}

std::optional<std::vector<uint8_t>> QSettingsStore::GetBinary(const std::string& section,
                                                              const std::string& key) const
{
    const QVariant value = m_settings->value(Path(section, key));
    if (!value.isValid() || value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const QByteArray bytes = value.toByteArray();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void QSettingsStore::SetBinary(const std::string& section, const std::string& key, const std::vector<uint8_t>& value)
{
    m_settings->setValue(Path(section, key),
                         QByteArray(reinterpret_cast<const char*>(value.data()), static_cast<qsizetype>(value.size())));
}

namespace {

// Grows each time the program pins a locale: the cheap question "may the separator have
// changed?" that decoding asks for every value.
std::atomic<unsigned> pinnedLocales{1};

} // namespace

void SetProgramLocale(const QLocale& locale)
{
    QLocale::setDefault(locale);
    pinnedLocales.fetch_add(1, std::memory_order_release);
}

char SystemLocaleFormat::DecimalSeparator() const
{
    // Decoding asks for every value, and building a QLocale to compare was a noticeable
    // part of a decoding window's time at the bus limit: the answer is kept until a
    // locale is pinned. Decoding runs on several threads, so each keeps its own.
    thread_local unsigned answered = 0;
    thread_local char answer = '.';
    const unsigned pinned = pinnedLocales.load(std::memory_order_acquire);
    if (answered != pinned) {
        const QString separator = QLocale().decimalPoint();
        answer = separator.isEmpty() || separator.at(0).unicode() > 0x7F ? ',' : static_cast<char>(separator.at(0).unicode());
        answered = pinned;
    }
    return answer;
}

std::string SystemLocaleFormat::ShortDate(int year, int month, int day) const
{
    return QLocale().toString(QDate(year, month, day), QLocale::ShortFormat).toStdString();
}

std::string SystemLocaleFormat::Count(uint64_t value) const
{
    return QLocale().toString(qulonglong(value)).toStdString();
}

namespace {

// Counts the changes of the application palette (the look switched, the desktop's theme
// changed), so that colours read once serve until the next one. The store asks for its
// text colours with every telegram, and copying the palette each time showed at bus load.
class PaletteWatch final : public QObject {
public:
    // How many changes were seen; installs the watch in the running application first,
    // which counts as a change.
    static uint64_t Changes(QGuiApplication& application)
    {
        static QPointer<PaletteWatch> watch;
        if (!watch || watch->parent() != &application) {
            watch = new PaletteWatch(application);
            ++s_changes;
        }
        return s_changes;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ApplicationPaletteChange && watched == parent())
            ++s_changes;
        return false;
    }

private:
    explicit PaletteWatch(QGuiApplication& application) : QObject(&application)
    {
        application.installEventFilter(this);
    }

    static inline uint64_t s_changes = 0;
};

} // namespace

uint32_t PaletteSystemColours::Colour(SystemColour which) const
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        return FixedSystemColours().Colour(which);
    if (const uint64_t changes = PaletteWatch::Changes(*application); changes != m_readAt) {
        const QPalette palette = QGuiApplication::palette();
        const auto rgb = [&palette](QPalette::ColorGroup group, QPalette::ColorRole role) {
            const QColor colour = palette.color(group, role);
            return Rgb(static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
                       static_cast<uint8_t>(colour.blue()));
        };
        m_colours[std::size_t(SystemColour::WindowText)] = rgb(QPalette::Active, QPalette::Text);
        m_colours[std::size_t(SystemColour::GrayText)] = rgb(QPalette::Disabled, QPalette::Text);
        m_colours[std::size_t(SystemColour::Window)] = rgb(QPalette::Active, QPalette::Base);
        m_colours[std::size_t(SystemColour::Highlight)] = rgb(QPalette::Active, QPalette::Highlight);
        m_colours[std::size_t(SystemColour::HighlightText)] = rgb(QPalette::Active, QPalette::HighlightedText);
        m_readAt = changes;
    }
    return m_colours[std::size_t(which)];
}

void InstallQtTextCatalogue()
{
    class QtTextCatalogue final : public TextCatalogue {
    public:
        std::string Text(const char* context, const char* english) const override
        {
            return QCoreApplication::translate(context, english).toStdString();
        }
    };
    static const QtTextCatalogue catalogue;
    InstallTextCatalogue(&catalogue);
}

} // namespace canrx
