// The script guess that picks regional CJK glyphs, checked against the
// shipped Chinese texts: the language files and the licence sources.
#include "uikit/TextLanguage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "uikit/Container.h"
#include "uikit/Control.h"
#include "uikit/MarkupBuilder.h"
#include "uikit/SkinSource.h"

namespace uikit {
namespace {

struct Text {
    std::string where;
    std::string text;
};

// Every label text of both pages of a language file, read by the kit.
std::vector<Text> languageTexts(const std::string& file) {
    auto source = makeFolderSkinSource(std::string(SOURCE_ROOT) + "/skin");
    std::unique_ptr<Control> tree = MarkupBuilder(*source).buildDetached("language/" + file);
    std::vector<Text> out;
    if (tree == nullptr)
        return out;
    for (const char* pageName : {"install_page", "message_page"}) {
        auto* page = dynamic_cast<Container*>(tree->findByName(pageName));
        for (int i = 0; page != nullptr && i < page->count(); ++i)
            out.push_back({file + " " + page->childAt(i)->name(), page->childAt(i)->text()});
    }
    return out;
}

// Every line of a licence source text.
std::vector<Text> licenceLines(const std::string& language) {
    std::ifstream in(std::string(SOURCE_ROOT) + "/tools/skin-art/licenses/" + language + ".txt");
    std::vector<Text> out;
    int number = 0;
    for (std::string line; std::getline(in, line);)
        out.push_back({language + ".txt line " + std::to_string(++number), line});
    return out;
}

bool hasHan(const std::string& text) {
    return !guessTextLanguage(text).empty();
}

// Checks the guess for every text with Han characters in a language file
// (all 44 of its labels) and in a licence source: `script`, but the
// simplified default for the places in `sharedOnly`, written only with
// characters both scripts share. More than 50 such texts are expected.
void expectEveryHanTextGuessed(const std::string& languageFile, const std::string& licence,
                               const std::string& script,
                               const std::set<std::string>& sharedOnly = {}) {
    std::vector<Text> texts = languageTexts(languageFile);
    ASSERT_EQ(44u, texts.size());
    for (const Text& t : licenceLines(licence))
        texts.push_back(t);
    int tagged = 0;
    for (const Text& t : texts) {
        if (!hasHan(t.text))
            continue;
        ++tagged;
        const std::string expected = sharedOnly.count(t.where) ? "zh-cn" : script;
        EXPECT_EQ(expected, guessTextLanguage(t.text)) << t.where << ": " << t.text;
    }
    EXPECT_GT(tagged, 50);
}

TEST(TextLanguageTest, EverySimplifiedChineseTextIsTaggedSimplified) {
    expectEveryHanTextGuessed("language_chinese.xml", "chinese", "zh-cn");
}

TEST(TextLanguageTest, EveryTraditionalChineseTextIsTaggedTraditional) {
    // Written only with characters both scripts share: nothing tells them
    // apart, and such texts take the simplified default.
    const std::set<std::string> shared = {"language_chinesetrad.xml YesText",
                                          "language_chinesetrad.xml NoText",
                                          "language_chinesetrad.xml ReplaceText",
                                          "language_chinesetrad.xml CancelText",
                                          "chinesetrad.txt line 5"};
    expectEveryHanTextGuessed("language_chinesetrad.xml", "chinesetrad", "zh-tw", shared);
}

TEST(TextLanguageTest, SharedCharactersDoNotDecide) {
    struct Case {
        const char* text;
        const char* language;
    };
    for (const Case& c : {
             Case{"隐私条款", "zh-cn"},    // 私 and 款 are written the same in both scripts
             Case{"隱私條款", "zh-tw"},
             Case{"繁体中文", "zh-cn"},    // 繁 too
             Case{"繁體中文", "zh-tw"},
             Case{"简体中文", "zh-cn"},
             Case{"安装已完成。", "zh-cn"},
             Case{"安裝已完成。", "zh-tw"},
             Case{"是否立即启动 Phone Salvage？", "zh-cn"},
             Case{"要立即啟動 Phone Salvage 嗎？", "zh-tw"},
             Case{"確定 取消", "zh-tw"},  // one traditional form among shared ones
             Case{"取消", "zh-cn"},
         }) {
        EXPECT_EQ(c.language, guessTextLanguage(c.text)) << c.text;
    }
}

}  // namespace
}  // namespace uikit
