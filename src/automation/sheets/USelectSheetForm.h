#pragma once
// The sheet picker: a dialog without caption, a drop-down list of the
// workbook's sheets and two picture buttons. It is made on first use and kept
// for the rest of the run; it has no language texts.

#include <QDialog>

class QComboBox;
class QPushButton;
class TWorkBook;

class TFmSelectSheet : public QDialog {
    Q_OBJECT
public:
    explicit TFmSelectSheet(QWidget *parent = nullptr);

    // Keeps the workbook and lists its sheets 1 ... count in order, the first selected.
    void SetWorkBook(TWorkBook *aBook);

    // The workbook whose sheets the list shows (not owned).
    TWorkBook *Book = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btCancel = nullptr;

    // The process's picker, made when first asked for.
    static TFmSelectSheet &Instance();
};
