#pragma once
// The row dialog of the path-item list: a short name and the label file it
// stands for. The file name is chosen with "..." and never typed; the short
// name cannot be changed once entered (the list disables it when editing).

#include "automation/kit/UVoskForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TFmPathItemEdit : public TVoskForm
{
    Q_OBJECT
public:
    explicit TFmPathItemEdit(QWidget *parent = nullptr);

    // The row shown: NAME and PATH; nameEnabled false while editing a row.
    void SetData(const QString &name, const QString &path, bool nameEnabled);
    QString Name() const;
    QString Path() const;

    void UpdateMsg();
    // "...": a label file chosen in the file dialog becomes PATH.
    void btSelectClick();

    QLabel *lblName;
    QLabel *lblPath;
    QLineEdit *cxDBTextEdit1; // NAME, at most 50 characters
    QLineEdit *cxDBTextEdit2; // PATH, read-only
    QPushButton *btSelect;
    QPushButton *btOK;
    QPushButton *btCancel;

private:
    QString sMsgLabelFile;
};
