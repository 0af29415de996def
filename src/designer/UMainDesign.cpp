// The designer: main window, design surface and panels live here.
