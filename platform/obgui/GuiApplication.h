// The toolkit's application object behind the GUI library.
//
// Fonts can only be realised while the toolkit's application object exists.
// Until the program's own Application object owns it, the layer makes one on
// first use (EnsureGuiApplication), on the off-screen platform when no
// platform is chosen (QT_QPA_PLATFORM) and no display is reachable, and
// destroys it at program exit. An application object the program made itself
// is used as it is and never destroyed here.
#pragma once

// True when the application object exists (made now or before); false when
// it cannot be made, or when only a non-graphical one exists.
bool EnsureGuiApplication();

// Destroys the application object this layer made, if any; done at exit.
// Nothing of the layer that realises fonts may be alive then.
void ReleaseGuiApplication();
