// The designer: main window, design surface, panels, page setup and preview live here.
