#pragma once
// Marks an English text of the core that the window shows translated. The core stays
// free of Qt: the mark leaves the text as it is, and the translation tools read it as
// QT_TRANSLATE_NOOP (lupdate -tr-function-alias QT_TRANSLATE_NOOP+=CANRX_TRANSLATABLE), so
// the text is filed under the context the window looks it up in.

#define CANRX_TRANSLATABLE(context, text) text
