#pragma once
// The interface language: the loaded language file, whose root holds one
// section per window ("GLang" for the common messages below, "DmBar" for the
// data-table captions, ...), each section one element per key; the common
// message texts; and the language identifier message boxes use.

#include "label/settings/UGSetInstance.h"

#include <QLocale>
#include <QString>
#include <memory>
#include <pugixml.hpp>

class QTranslator;

class TGLang : public TProcessWide<TGLang> {
public:
    // No document; every message holds its built-in text.
    TGLang();
    ~TGLang();

    // Reads a language file in place of the loaded one. A file that is missing
    // or not well-formed is not loaded and the previous document stays;
    // whether it was loaded.
    bool LoadFile(const QString &sFileName);
    // The section of that name (any letter case) below the root; none when no
    // document is loaded or the section is missing.
    pugi::xml_node FindNode(const char *name) const;
    // Takes each common message from the section "GLang"; a missing key, or a
    // missing section or file, leaves the built-in text.
    void UpdateMsg();
    bool IsLoaded() const { return bool(xml); }

    // The language file and identifier of a "Language" setting: "ENGLISH"
    // "english.txt" 1033, "PORTUGAL" "portugal.txt" 2070, "KOREAN"
    // "Korean.txt" 1042, "TRADITIONAL" "Traditional.txt" 1028, "GERMAN"
    // "German.txt" 1031, anything else "chinese.txt" 2052.
    static QString LangFileName(const QString &language);
    static uint32_t LangIdOf(const QString &language);
    // The locale of a language identifier (Simplified Chinese for an unknown one).
    static QLocale LangLocale(uint32_t langId);

    // Switches to the language of a "Language" setting: sets langID, loads
    // "Language/<file>" from the resources when it exists (else the texts
    // loaded before stay), installs Qt's own translations of its standard
    // dialogs and buttons where they exist, and updates the common messages.
    void SetLanguage(const QString &language);

    std::unique_ptr<pugi::xml_document> xml;
    uint32_t langID = 2052;

    QString sMsgPara;
    QString sMsgField;
    QString sMsgNotExist;
    QString sMsgFileNotExist;
    QString sMsgRecPrinted;
    QString sMsgSnEnd;
    QString sMsgTextFileNameCannotEmpty;
    QString sMsgTextFileNotExist;
    QString sMsgTextFileNameIsEmpty;
    QString sMsgTextFilePrintComplete;
    QString sMsgConnectToSqlError;
    QString sMsgSqlDataIsEmpty;
    QString sMsgPrinterNotExist;
    QString sMsgBarcodeContentError;
    QString sMsgFromCannot0;
    QString sMsgStartPrint;
    QString sMsgNoData;
    QString sMsgDefaultPrinter;
    QString sMsgTableNameCannotEmpty;
    QString sMsgTableExist;
    QString sMsgFindAndPrintOK;
    QString sMsgNoDataSavePolicy;
    QString sMsgLabelFileDamaged;
    QString sMsgFileIsNoLabel;
    QString sMsgContentTooComplex;
    QString sMsgLabelTooLarge;
    QString sMsgPrintOutOfMemory;
    QString sMsgPrintJobNotSent;
    QString sMsgPrintCannotStart;
    QString sMsgPdfCannotOpen;
    QString sMsgPdfTooLarge;
    QString sMsgPdfCannotRead;
    QString sMsgPdfNotShown;
    QString sMsgNoProgramOpens;

private:
    void InstallQtTranslations();

    std::unique_ptr<QTranslator> FQtTranslator;
};

inline TGLang *GLang() { return TGLang::Instance(); }

// A common message in the interface language; its built-in text while no
// TGLang exists.
QString CommonMsg(QString TGLang::*field);
