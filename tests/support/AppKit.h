#pragma once
// The process-wide objects of the running program for window tests: a fresh
// data folder with the language files, the settings, paper presets, language
// texts and the data module, made in start-up's order and freed in reverse.

#include "label/store/UDMBar.h"
#include "label/settings/UGLang.h"
#include "label/settings/UGSet.h"
#include "support/TestKit.h"

#include <memory>

namespace testkit {

// The repository's folder of language files.
QString LanguageSourceFolder();

// Every shipped language file holds each section with the keys of the
// Chinese file, in its order, and none of them empty (failures are test
// failures).
void ExpectLanguageSections(const QStringList &sections);

class ScopedApp {
public:
    explicit ScopedApp(const QString &language = QStringLiteral("CHINESE"));
    ~ScopedApp();
    QString DataPath() const { return FFolder.Path(); }
    TGSET &Set() { return *FSet; }

private:
    ScopedDataFolder FFolder;
    std::unique_ptr<TGSET> FSet;
    std::unique_ptr<TGPaper> FPaper;
    std::unique_ptr<TGLang> FLang;
    std::unique_ptr<TdmBar> FBar;
    TdmBar *FPreviousBar = nullptr;
};

} // namespace testkit
