#pragma once
// The process-wide objects of the running program for window tests: a fresh
// data folder with the language files, the settings, paper presets, language
// texts and the data module, made in start-up's order and freed in reverse.

#include "label/UDMBar.h"
#include "label/UGLang.h"
#include "label/UGSet.h"
#include "support/TestKit.h"

#include <memory>

namespace testkit {

// The repository's folder of language files.
QString LanguageSourceFolder();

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
