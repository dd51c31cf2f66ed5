// The toolkit's application object behind the GUI library.
//
// Fonts can only be realised while the toolkit's application object exists.
// The program makes it through Application::Init (obgui/Application.h) on
// the display it runs on. A library or test that measures or draws without
// that makes one on first use (EnsureGuiApplication), on the off-screen
// platform when no platform is chosen (QT_QPA_PLATFORM) and no display is
// reachable, and destroys it at program exit unless a window was made (see
// GuiApplication.cpp). An application object made before is used as it is
// and never destroyed here.
#pragma once

// True when the application object exists (made now or before); false when
// it cannot be made, or when only a non-graphical one exists.
bool EnsureGuiApplication();

// Destroys the application object this layer made, if any. Nothing of the
// layer that realises fonts, and no window, may be alive then.
void ReleaseGuiApplication();

// The layer's windows tell that one exists (for the exit rule above).
void NoteWindowMade();

class QApplication;
// The toolkit's own dialogs (files, colours, printing) and its standard
// buttons speak German, from the system's translations; called for every
// application object the layer makes.
void LoadGermanTexts(QApplication& rApp);
