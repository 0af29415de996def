#pragma once
// The text-file dialog: edits the label's text data file (the file, its
// field delimiter, where printing starts, how it steps, the current line)
// and shows the file's lines split into columns exactly as the text-file
// placeholders read them.

#include "automation/kit/UVoskForm.h"
#include "label/document/UDataTable.h"

#include <QString>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableView;
class QToolBar;
class QToolButton;
class TDataGridModel;
class TLabelPrint;
class TLabelTxtData;

class TFmDataTxt : public TVoskForm {
    Q_OBJECT
public:
    explicit TFmDataTxt(QWidget *parent = nullptr);
    ~TFmDataTxt() override;

    // Binds the record, loads the controls and fetches the file at once; a
    // file that cannot be read raises (the dialog is then not shown).
    void SetData(TLabelTxtData *aLabelTxtData);
    void UpdateMsg();

    // ---- commands ----
    // Stores the controls into the record, then reads the file into the
    // preview split at the delimiter (an unknown delimiter splits at commas;
    // comma-separated values are read with their quoting).
    void ActionGetDataExecute();
    // Chooses the file; the current line goes back to 1.
    void ActionOpenExecute();
    void ActionSaveExecute();
    void ActionCancelExecute();

    // The controls into the record (the current line counted from 0 there).
    void SaveSetting();
    // The preview: field1 ... field20, with the row number in "id".
    const TDataTable &Preview() const { return FPreview; }

    TLabelTxtData *aSet = nullptr;
    QString sFilter;

    QToolBar *ToolBar1 = nullptr;
    QAction *ActionGetData = nullptr;
    QAction *ActionSave = nullptr;
    QAction *ActionCancel = nullptr;
    QAction *ActionOpen = nullptr;
    QLabel *lbFileName = nullptr, *lbDelimeter = nullptr, *lbBeginPos = nullptr, *lbRecStep = nullptr,
           *lbCurPos = nullptr;
    QLineEdit *txtFileName = nullptr;
    QToolButton *btOpen = nullptr;
    QComboBox *cmbDelimeter = nullptr;
    QComboBox *cmbBeginPos = nullptr;
    QComboBox *cmbRecStep = nullptr;
    QSpinBox *txtCurPos = nullptr;
    QTableView *cxGrid1 = nullptr;

private:
    void BuildControls();
    void ReadSetting();

    TDataTable FPreview;
    TDataGridModel *FModel = nullptr;
};

// The dialog the main window's text-file command shows for the document
// (none without one); binding it reads the file, so a file that cannot be
// read raises before anything is shown.
std::unique_ptr<TFmDataTxt> NewFmDataTxt(TLabelPrint *doc, QWidget *parent);
