#pragma once
// The stored layouts of the program's two windows.

// The main window, registered as "TForm1".
const char* Form1Layout();
// The About box, registered as "TForm2".
const char* Form2Layout();
