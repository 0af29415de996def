#pragma once
// Settings objects: typed access to the settings of one two-dimensional
// engine. Each reader asks the engine; each writer goes through the engine's
// setter, so that a change encodes the symbol again.

#include <functional>

class TbcBarcode2DBase;
class TbcBarcodePDF417;
class TbcBarcodeDataMatrix;
class TbcBarcodeQR;

// Declared with their engines (int-based scoped enumerations).
enum class PDF417ErrorCorrection;
enum class PDF417CompactionMode;
enum class DatamatrixSymbolSize;
enum class DatamatrixEncoding;
enum class TQRCodeEncoding;
enum class TQRErrorLevels;

class TbcBarcode2DProperties {
public:
    using TNotifyEvent = std::function<void(TbcBarcode2DProperties *)>;

    virtual ~TbcBarcode2DProperties() = default;
    // Copies the settings of a settings object of the same class through the
    // setters; another class changes nothing.
    virtual void Assign(const TbcBarcode2DProperties &Source) = 0;

    void SetWhose(TbcBarcode2DBase *Value) { FWhose = Value; }
    TbcBarcode2DBase *GetWhose() const { return FWhose; }
    void Changed();

    TNotifyEvent FOnChange;

protected:
    // The engine of the expected class; raises when none is attached.
    template <class T> T *Engine() const;
    // Writes Value through the engine's setter and reports the change.
    template <class T, class V> void Write(void (T::*Setter)(V), V Value)
    {
        (Engine<T>()->*Setter)(Value);
        Changed();
    }

    TbcBarcode2DBase *FWhose = nullptr;
};

class TbcPDF417Properties : public TbcBarcode2DProperties {
public:
    void Assign(const TbcBarcode2DProperties &Source) override;

    double GetAspectRatio() const;
    void SetAspectRatio(double Value);
    int GetColumns() const;
    void SetColumns(int Value);
    int GetRows() const;
    void SetRows(int Value);
    PDF417ErrorCorrection GetErrorCorrection() const;
    void SetErrorCorrection(PDF417ErrorCorrection Value);
    int GetCodePage() const;
    void SetCodePage(int Value);
    PDF417CompactionMode GetCompactionMode() const;
    void SetCompactionMode(PDF417CompactionMode Value);
    int GetPixelWidth() const;
    void SetPixelWidth(int Value);
    int GetPixelHeight() const;
    void SetPixelHeight(int Value);
};

class TbcDataMatrixProperties : public TbcBarcode2DProperties {
public:
    void Assign(const TbcBarcode2DProperties &Source) override;

    int GetCodePage() const;
    void SetCodePage(int Value);
    int GetPixelSize() const;
    void SetPixelSize(int Value);  // values below 2 become 2
    DatamatrixSymbolSize GetSymbolSize() const;
    void SetSymbolSize(DatamatrixSymbolSize Value);
    DatamatrixEncoding GetEncoding() const;
    void SetEncoding(DatamatrixEncoding Value);
};

class TbcQRProperties : public TbcBarcode2DProperties {
public:
    void Assign(const TbcBarcode2DProperties &Source) override;

    TQRCodeEncoding GetEncoding() const;
    void SetEncoding(TQRCodeEncoding Value);
    TQRErrorLevels GetErrorLevels() const;
    void SetErrorLevels(TQRErrorLevels Value);
    int GetQuietZone() const;
    void SetQuietZone(int Value);
    int GetPixelSize() const;
    void SetPixelSize(int Value);  // values below 2 become 2
};
