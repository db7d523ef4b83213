#pragma once
// The user's language for texts of the core. The core stays free of Qt: it writes its
// texts in English and marks them, and asks the process's catalogue for each marked
// text as it builds what a user reads. The window and canrx-cli install a catalogue at
// start; without one (canrx-hub, the core's tests) every text stays English.
//
// The translation tools read CANRX_TRANSLATABLE as QT_TRANSLATE_NOOP and Translated as
// QCoreApplication::translate (lupdate -tr-function-alias
// QT_TRANSLATE_NOOP+=CANRX_TRANSLATABLE,translate+=Translated), so each text is filed
// under the context it is looked up in.

#include <initializer_list>
#include <string>
#include <string_view>

#define CANRX_TRANSLATABLE(context, text) text

namespace canrx {

class TextCatalogue {
public:
    virtual ~TextCatalogue() = default;
    // The text in the user's language; the English text when the catalogue has none.
    virtual std::string Text(const char* context, const char* english) const = 0;
};

// Makes `catalogue` the process's catalogue (null: English). Installed once at start,
// before other threads run; the catalogue must outlive every use.
void InstallTextCatalogue(const TextCatalogue* catalogue);

// A marked text in the user's language.
std::string Translated(const char* context, const char* english);
// The catalogue installed (null: English), for code that keeps translated texts it uses
// at a high rate and must know when they change.
const TextCatalogue* InstalledTextCatalogue();

// `text` with "%1" ... "%9" replaced by the arguments, as QString::arg does, so that a
// translation may put them in another order. A number without an argument stays as it is.
std::string Substituted(std::string_view text, std::initializer_list<std::string_view> arguments);

} // namespace canrx
