#pragma once
// The image store: the built-in black-and-white pictures in 22 categories.
// It closes with OK (the chosen picture's SVG text in sSvgText), with Cancel,
// or with mrYes when the user would rather choose a picture file; the caller
// then shows its own file dialog.

#include "automation/kit/UVoskForm.h"
#include "platform/PlatformUi.h"

class QAction;
class QListWidget;
class QPushButton;
class QTreeWidget;

class TFmImageStore : public TVoskForm {
    Q_OBJECT
public:
    static constexpr int mrYes = plat::idYes;

    explicit TFmImageStore(QWidget *parent = nullptr);
    void UpdateMsg();

    QTreeWidget *ListView1 = nullptr;
    QListWidget *ListView2 = nullptr;
    QAction *ActionOK = nullptr;
    QAction *ActionCancel = nullptr;
    QAction *ActionSelectFile = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btCancel = nullptr;
    QPushButton *btSelectFile = nullptr;

    // The SVG text of the current picture.
    QString sSvgText;

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void CategoryChanged();
    void PictureChanged();
    void FitCategoryColumn();
};
