// The language files: built detached with the markup builder and walked as
// the main window and the message box read them (licence text, the install
// page's labels and their printf-style placeholders, the message page),
// every text then parsed as the inline markup a label shows.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "src/Common/LanguageFormat.h"
#include "src/Common/LanguageTable.h"
#include "uikit/Container.h"
#include "uikit/Control.h"
#include "uikit/InlineText.h"
#include "uikit/MarkupBuilder.h"
#include "uikit/SkinSource.h"

namespace {

// A skin with nothing in it: a language file's includes find no file.
class EmptySkin : public uikit::SkinSource {
  public:
    bool readFile(const std::string&, std::string&) const override { return false; }
    std::string describe() const override { return "empty"; }
};

// What a label does with a language text: fill its placeholder, show it.
void useText(const std::string& text, int languageIndex) {
    const std::string number =
        formatLanguageNumber(text, 1234.5678, languageDecimalSeparator(languageIndex));
    const std::string size = formatLanguageString(text, "1.2 GB");
    uikit::parseInlineText(number);
    uikit::parseInlineText(size);
}

void walkPage(uikit::Control* tree, const char* pageName, int languageIndex) {
    auto* page = dynamic_cast<uikit::Container*>(tree->findByName(pageName));
    for (int i = page ? page->count() - 1 : -1; i >= 0; --i) {
        const uikit::Control* label = page->childAt(i);
        FUZZ_CHECK(label != nullptr);
        useText(label->text(), languageIndex);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const EmptySkin skin;
    const std::string markup(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<uikit::Control> tree = uikit::MarkupBuilder(skin).buildDetachedFromText(markup);
    if (!tree)
        return 0;
    // The placeholders are read with each language's decimal separator.
    const int languageIndex = static_cast<int>(size % kLanguageCount);
    const LanguageRow& row = languageRow(languageIndex);
    if (const uikit::Control* licence = tree->findByName(row.licenceControl))
        uikit::parseInlineText(licence->text());
    walkPage(tree.get(), "install_page", languageIndex);
    walkPage(tree.get(), "message_page", languageIndex);
    return 0;
}
