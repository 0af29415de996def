#pragma once
// The main window as the designer tests show it: printing to the "PDF"
// printer in the test's data folder, at a size that holds every panel.

#include "designer/UMainDesign.h"
#include "label/print/UHelperPrint.h"

#include <QApplication>
#include <memory>

namespace testkit {

inline std::unique_ptr<TFmMainDesign> ShowMainWindow(const QString &dataPath)
{
    TPrinter::SetPdfOptions(dataPath + QStringLiteral("PDF"), 300);
    Printer().SelectPrinter(kPdfPrinterName);
    auto w = std::make_unique<TFmMainDesign>();
    w->resize(1264, 781);
    w->show();
    QApplication::setActiveWindow(w.get());
    return w;
}

} // namespace testkit
