// Encoders and symbol drawing of the barcode symbologies live here.
