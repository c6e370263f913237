// The language files of the skin archive: format, keys and their order, and translations that
// keep English's placeholders and inline markup.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/skin/SkinMarkup.h"

namespace {

// The ten language suffixes: each names the archive entry language/language_<suffix>.xml and one
// instance of the parameterized suite below.
const std::vector<std::string> kLanguages = {"english",  "japanese",   "chinese", "spanish",
                                             "german",   "french",     "russian", "portuguese",
                                             "italiano", "chinesetrad"};

// Keys of install_page in the order every file must list them; the check compares against this
// ordered list, so a reordered file fails even with every key present.
const std::vector<std::string> kInstallKeys = {"select_language_text",
                                               "install_btn",
                                               "install_setting",
                                               "license_link",
                                               "browser_btn",
                                               "space_need",
                                               "space_free",
                                               "install_label",
                                               "install_path_text",
                                               "install_minbtn",
                                               "install_closebtn",
                                               "finish_label",
                                               "start_app",
                                               "agree_improvement",
                                               "anima_text_1",
                                               "anima_text_2",
                                               "anima_text_3"};

// Keys of message_page in required order, compared exactly, spelling included, with the label
// names in each file.
const std::vector<std::string> kMessageKeys = {"FinshDesText",
                                               "FinshQueText",
                                               "ReplaceDesText",
                                               "ReplaceQueText",
                                               "CancelDesText",
                                               "CancelQueText",
                                               "AppExistDesText",
                                               "AppExistQueText",
                                               "PathErrorDesText",
                                               "PathErrorQueText",
                                               "YesText",
                                               "NoText",
                                               "ReplaceText",
                                               "CancelText",
                                               "InstallRunTimeOutDesText",
                                               "InstallRunTimeOutQueText",
                                               "MD5FailDesText",
                                               "MD5FailQueText",
                                               "UrlFailDexText",
                                               "UrlFailQueText",
                                               "InternetFailDesText",
                                               "InternetFailQueText",
                                               "InternetTimeoutDesText",
                                               "InternetTimeoutQueText",
                                               "ConfirmText",
                                               "NoEnoughSpaceDesText",
                                               "OkButtonText"};

using Entries = std::vector<std::pair<std::string, std::string>>;  // key, text in file order

// Result of loading one language file: the raw bytes for the encoding checks, the inner layout's
// name, both pages' entries in file order, and each structural problem found. Fields after the
// point where a problem stopped the load stay empty.
struct LanguageFile {
    std::string bytes;
    std::string innerName;
    Entries install;
    Entries message;
    std::vector<std::string> problems;
};

// Walks the string one encoded character at a time: the lead byte sets how many continuation bytes
// must follow, and each of them must have 10 as its top two bits.
bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // For example 0xE9 matches 1110xxxx, so two continuation bytes must follow; in "caf\xE9"
        // none remain and the check fails. A byte of the form 10xxxxxx in lead position gets -1.
        int extra = c < 0x80             ? 0
                    : (c & 0xE0) == 0xC0 ? 1
                    : (c & 0xF0) == 0xE0 ? 2
                    : (c & 0xF8) == 0xF0 ? 3
                                         : -1;
        if (extra < 0)
            return false;
        for (int k = 1; k <= extra; ++k)
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

// Collects name/text pairs from the children of one page in order. A child that is not a Label or
// lacks either attribute is recorded as a problem and skipped, so the rest of the page still
// loads.
Entries readPage(const tinyxml2::XMLElement* page, std::vector<std::string>& problems) {
    Entries entries;
    for (auto* label = page->FirstChildElement(); label; label = label->NextSiblingElement()) {
        const char* name = label->Attribute("name");
        const char* text = label->Attribute("text");
        if (std::string(label->Name()) != "Label" || name == nullptr || text == nullptr) {
            problems.push_back(std::string("not a Label with name and text in ") +
                               page->Attribute("name"));
            continue;
        }
        entries.emplace_back(name, text);
    }
    return entries;
}

// Reads the file from the skin archive and checks its shape from the top down. The root must be a
// VerticalLayout holding exactly one VerticalLayout, which holds two pages, install_page then
// message_page. Each shape failure records one problem and returns at once, so the page entries
// are filled only for a well-formed file.
LanguageFile loadLanguage(const std::string& language) {
    LanguageFile file;
    file.bytes = skin_test::archiveEntry("language/language_" + language + ".xml");
    tinyxml2::XMLDocument doc;
    // An empty entry and a parse error give the same problem.
    if (file.bytes.empty() || doc.Parse(file.bytes.data(), file.bytes.size()) != 0) {
        file.problems.push_back("missing or malformed");
        return file;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    const tinyxml2::XMLElement* inner = root->FirstChildElement();
    // inner is tested for null before its name is read, and any sibling after inner breaks the
    // shape.
    if (std::string(root->Name()) != "VerticalLayout" || inner == nullptr ||
        std::string(inner->Name()) != "VerticalLayout" || inner->NextSiblingElement()) {
        file.problems.push_back("root must be a VerticalLayout holding one VerticalLayout");
        return file;
    }
    file.innerName = inner->Attribute("name") ? inner->Attribute("name") : "";
    // first is the first VerticalLayout child, so elements of other kinds before it are passed
    // over. second is whatever element follows it, and only its name is checked below.
    const tinyxml2::XMLElement* first = inner->FirstChildElement("VerticalLayout");
    const tinyxml2::XMLElement* second = first ? first->NextSiblingElement() : nullptr;
    if (!first || !second || second->NextSiblingElement() ||
        !first->Attribute("name", "install_page") || !second->Attribute("name", "message_page")) {
        file.problems.push_back("pages must be install_page then message_page");
        return file;
    }
    file.install = readPage(first, file.problems);
    file.message = readPage(second, file.problems);
    return file;
}

std::vector<std::string> keysOf(const Entries& entries) {
    std::vector<std::string> keys;
    for (const auto& entry : entries)
        keys.push_back(entry.first);
    return keys;
}

// printf conversions in order: what the window formats the text with.
std::vector<std::string> placeholders(const std::string& text) {
    // One conversion is flags, then an optional width and precision (digits or *), then length
    // modifiers and the conversion letter. %% counts as a placeholder of its own. For "%0.f%%"
    // this finds "%0.f" (flag 0, a precision with no digits) and then "%%".
    static const std::regex conversion(
        R"(%[-+ #0]*(\d+|\*)?(\.(\d+|\*)?)?[hlLjzt]*[diouxXeEfFgGaAcsSp%])");
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), conversion), end; it != end; ++it)
        found.push_back(it->str());
    return found;
}

// The kit's inline tags, without their arguments, sorted: translations may move a link but must
// keep every tag.
std::vector<std::string> inlineTags(const std::string& text) {
    // Captures the tag name with its optional slash and drops any argument after a blank, so {c
    // #B87333} and {c #FFFFFF} both give "c". Sorting makes the comparison ignore where tags sit.
    static const std::regex tag(R"(\{(/?[fcbiuan])( [^}]*)?\})");
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), tag), end; it != end; ++it)
        found.push_back((*it)[1].str());
    std::sort(found.begin(), found.end());
    return found;
}

// Parameterized by language suffix; the instantiation below runs each TEST_P once per entry of
// kLanguages.
class LanguageFilesTest : public ::testing::TestWithParam<std::string> {};

TEST_P(LanguageFilesTest, HasTheFormatAndEveryKeyInOrder) {
    const std::string language = GetParam();
    LanguageFile file = loadLanguage(language);
    // gtest streams the message only when the assertion fails, so front() is taken only on a
    // non-empty list.
    ASSERT_TRUE(file.problems.empty()) << file.problems.front();
    // compare is 0 only when the first three bytes are the mark; a file shorter than three bytes
    // compares unequal.
    EXPECT_EQ(file.bytes.compare(0, 3, "\xEF\xBB\xBF"), 0) << "UTF-8 byte-order mark";
    EXPECT_TRUE(validUtf8(file.bytes));
    // The inner layout must be named after the file itself, e.g. language_german in
    // language_german.xml.
    EXPECT_EQ(file.innerName, "language_" + language);
    EXPECT_EQ(keysOf(file.install), kInstallKeys);
    EXPECT_EQ(keysOf(file.message), kMessageKeys);
}

TEST_P(LanguageFilesTest, KeepsEnglishPlaceholdersAndMarkup) {
    LanguageFile english = loadLanguage("english");
    LanguageFile file = loadLanguage(GetParam());
    ASSERT_TRUE(file.problems.empty() && english.problems.empty());
    // Equal totals are required before indexing, so reference[i] is always in range. Entry i is
    // taken to be the same key in both files, which the key-order test pins down.
    ASSERT_EQ(file.install.size() + file.message.size(),
              english.install.size() + english.message.size());
    Entries all = file.install, reference = english.install;
    all.insert(all.end(), file.message.begin(), file.message.end());
    reference.insert(reference.end(), english.message.begin(), english.message.end());
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string& key = all[i].first;
        // Placeholders are compared as ordered lists, since printf fills them by position: a
        // translation that swaps %s and %d would feed the wrong types.
        EXPECT_EQ(placeholders(all[i].second), placeholders(reference[i].second)) << key;
        // Tags are compared sorted, so a translation may move markup as long as it keeps the same
        // tags.
        EXPECT_EQ(inlineTags(all[i].second), inlineTags(reference[i].second)) << key;
        // A key English fills is never left empty in a translation, and the reverse.
        EXPECT_EQ(all[i].second.empty(), reference[i].second.empty()) << key;
    }
}

TEST_P(LanguageFilesTest, FixedTextsAndShapes) {
    LanguageFile file = loadLanguage(GetParam());
    ASSERT_TRUE(file.problems.empty());
    // Looks a key up in install_page only; a missing key yields "<missing>", which fails the
    // checks below.
    auto text = [&](const std::string& key) {
        for (const auto& e : file.install)
            if (e.first == key)
                return e.second;
        return std::string("<missing>");
    };
    // Every language keeps the progress text exactly as the window formats it: for 42.4 it prints
    // "42%".
    EXPECT_EQ(text("install_label"), "%0.f%%");
    const std::string link = text("license_link");
    // The opening {a} must come before the closing {/a}; a link with no {a} fails, since npos is
    // not less than any index.
    EXPECT_LT(link.find("{a}"), link.find("{/a}")) << link;
    for (const char* caption : {"anima_text_1", "anima_text_2", "anima_text_3"}) {
        const std::string c = text(caption);
        // Exactly one {n} is required: the first search proves one exists, and the second,
        // starting past it, proves no other follows.
        size_t first = c.find("{n}");
        ASSERT_NE(first, std::string::npos) << caption;
        EXPECT_EQ(c.find("{n}", first + 1), std::string::npos) << caption << ": one line break";
    }
}

// The name generator ends each instance's name with its suffix, e.g.
// Languages/LanguageFilesTest.HasTheFormatAndEveryKeyInOrder/german.
INSTANTIATE_TEST_SUITE_P(Languages, LanguageFilesTest, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return info.param; });

// Every text of one language file, install_page then message_page.
Entries allTexts(const LanguageFile& file) {
    Entries all = file.install;
    all.insert(all.end(), file.message.begin(), file.message.end());
    return all;
}

TEST(LanguageFilesTest, EnglishReadsPlainlyWithOneNamePerRole) {
    LanguageFile english = loadLanguage("english");
    ASSERT_TRUE(english.problems.empty());
    // Texts are gathered into a map so the checks after the loop can look keys up; a key absent
    // from the file reads back through operator[] as an empty string and fails its comparison.
    std::map<std::string, std::string> texts;
    for (const auto& [key, text] : allTexts(english)) {
        texts[key] = text;
        EXPECT_EQ(text.find("  "), std::string::npos) << key << ": double blank";
        EXPECT_EQ(text.find(" ,"), std::string::npos) << key;
        EXPECT_TRUE(validUtf8(text));
        // Every byte must be below 0x80, so any multi-byte character in the English texts fails
        // here.
        for (unsigned char c : text)
            EXPECT_LT(c, 0x80) << key << ": only ASCII (no full-width punctuation): " << text;
    }
    EXPECT_EQ(texts["CancelDesText"], "Are you sure you want to cancel the installation?");
    EXPECT_EQ(texts["agree_improvement"],
              "Help improve Copperleaf Salvage by sending usage statistics");
    EXPECT_EQ(texts["FinshQueText"], "Do you want to start Copperleaf Phone Salvage now?");
    EXPECT_EQ(texts["YesText"], "Yes");
    EXPECT_EQ(texts["NoText"], "No");
    EXPECT_EQ(texts["OkButtonText"], "OK");
    EXPECT_EQ(texts["CancelText"], "Cancel");
}

// Sizes in each language's own decimal separator and units; the free space
// keeps exactly one %.1f for the window to fill (with that separator).
TEST(LanguageFilesTest, SizeTextsUseEachLanguagesSeparatorAndUnit) {
    struct Case {
        const char* language;
        const char* spaceNeed;
        const char* spaceFree;
    };
    for (const Case& c : {
             Case{"english", "Space required: 2.3 MB", "Space available: %.1f GB"},
             Case{"german", "Benötigter Speicherplatz: 2,3 MB", "Verfügbarer Speicherplatz: %.1f GB"},
             Case{"french", "Espace requis : 2,3 Mo", "Espace disponible : %.1f Go"},
             Case{"spanish", "Espacio necesario: 2,3 MB", "Espacio disponible: %.1f GB"},
             Case{"portuguese", "Espaço necessário: 2,3 MB", "Espaço disponível: %.1f GB"},
             Case{"italiano", "Spazio richiesto: 2,3 MB", "Spazio disponibile: %.1f GB"},
             Case{"russian", "Требуется места: 2,3 МБ", "Доступно: %.1f ГБ"},
             Case{"japanese", "必要な空き容量：2.3 MB", "利用可能な空き容量：%.1f GB"},
             Case{"chinese", "所需空间：2.3 MB", "可用空间：%.1f GB"},
             Case{"chinesetrad", "所需空間：2.3 MB", "可用空間：%.1f GB"},
         }) {
        LanguageFile file = loadLanguage(c.language);
        ASSERT_TRUE(file.problems.empty()) << c.language;
        // Only install_page is mapped, which is where both size keys live; if a key appeared
        // twice, the map would keep the first occurrence.
        std::map<std::string, std::string> texts(file.install.begin(), file.install.end());
        EXPECT_EQ(texts["space_need"], c.spaceNeed) << c.language;
        EXPECT_EQ(texts["space_free"], c.spaceFree) << c.language;
        // space_free must hold exactly one placeholder, and it must be %.1f: a %1.f or an added %%
        // would change the list.
        EXPECT_EQ(placeholders(texts["space_free"]), std::vector<std::string>{"%.1f"});
        EXPECT_EQ(texts["install_label"], "%0.f%%") << c.language;
    }
}

// Every language names the product in full wherever it names it.
TEST(LanguageFilesTest, TheProductIsNamedInFullEverywhere) {
    for (const std::string& language : kLanguages) {
        LanguageFile file = loadLanguage(language);
        ASSERT_TRUE(file.problems.empty()) << language;
        for (const auto& [key, text] : allTexts(file)) {
            // Each occurrence of the short name must be preceded by the 11-character prefix; the
            // search resumes one past the last hit, so every occurrence is checked. A hit within
            // the first 11 bytes makes compare start at 0 and read other bytes, so it fails.
            for (size_t at = text.find("Phone Salvage"); at != std::string::npos;
                 at = text.find("Phone Salvage", at + 1))
                EXPECT_EQ(text.compare(at >= 11 ? at - 11 : 0, 11, "Copperleaf "), 0)
                    << language << " " << key << ": " << text;
        }
    }
}

// One form of address per language where the choice exists: Spanish speaks
// to the user as "usted" (never "tú"), Portuguese is Brazilian throughout.
TEST(LanguageFilesTest, SpanishAndPortugueseKeepOneVoice) {
    struct Case {
        const char* language;
        std::vector<const char*> forbidden;  // words of the other form or variant
    };
    for (const Case& c : {
             Case{"spanish", {" tus ", " tu ", "Recupera ", "Restaura ", "Vuelve ", "pierdas",
                              "Elige", "Comprueba", "Cierra"}},
             Case{"portuguese", {"ficheiro", "telemóvel", "utilizador", "contacto", "ecrã",
                                 "Tem a certeza", " a demorar", "registo"}},
         }) {
        LanguageFile file = loadLanguage(c.language);
        ASSERT_TRUE(file.problems.empty()) << c.language;
        for (const auto& [key, text] : allTexts(file)) {
            // A blank added at each end lets patterns that begin or end with a blank, such as " tu
            // ", match at the very start or end of a text as well.
            const std::string padded = " " + text + " ";
            for (const char* word : c.forbidden)
                EXPECT_EQ(padded.find(word), std::string::npos)
                    << c.language << " " << key << ": " << text;
        }
    }
}

TEST(LanguageFilesTest, TheArchiveHoldsExactlyTheTenLanguages) {
    const platform::ZipArchive* archive = resources::skinArchive();
    ASSERT_NE(archive, nullptr);
    std::vector<std::string> files;
    // rfind from position 0 only tests whether the entry begins with "language/", so entries in
    // folders below it are counted too.
    for (const std::string& entry : archive->entryNames())
        if (entry.rfind("language/", 0) == 0)
            files.push_back(entry);
    std::vector<std::string> expected;
    for (const std::string& language : kLanguages)
        expected.push_back("language/language_" + language + ".xml");
    // Both lists are sorted, so archive order is ignored but an extra or missing file still shows.
    std::sort(files.begin(), files.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected) << "no Arabic file: its row keeps the current texts";
}

// The checker itself: a translation that drops or alters a placeholder must be caught.
TEST(LanguageFilesTest, PlaceholderAndTagExtractionCatchesDrift) {
    // The match ends at the conversion letter, so a unit glued right after it, as in %.1fGB, does
    // not change what is found.
    EXPECT_EQ(placeholders("Space available : %.1fGB"), std::vector<std::string>{"%.1f"});
    EXPECT_EQ(placeholders("%0.f%%"), (std::vector<std::string>{"%0.f", "%%"}));
    // %.1f and %1.f differ in which side of the dot the digit sits, so they extract as different
    // strings and a translation using the wrong one is caught.
    EXPECT_NE(placeholders("Espace : %.1f Go"), placeholders("Espace : %1.f Go"));
    // A lone % at the end matches no conversion and yields an empty list, unlike %%.
    EXPECT_NE(placeholders("50%"), placeholders("50%%"));
    // Arguments and positions are ignored: the two colour arguments differ and the texts order
    // their parts differently, yet both give the same sorted tags.
    EXPECT_EQ(inlineTags("a {a}{c #B87333}b{/c}{/a}"), inlineTags("{a}{c #FFFFFF}b{/c}{/a} a"));
    EXPECT_NE(inlineTags("{a}b{/a}"), inlineTags("{a}b"));
    EXPECT_TRUE(
        validUtf8("\xEF\xBB\xBF"
                  "caf\xC3\xA9"));
    EXPECT_FALSE(validUtf8("caf\xE9"));
    // A lead byte that needs two continuation bytes with only one left fails.
    EXPECT_FALSE(validUtf8("\xE6\x97"));
}

}  // namespace
