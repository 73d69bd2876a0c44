#include "app/program.h"

#include "components/application.h"
#include "window/Unit1.h"
#include "window/Unit2.h"

int KalveroMain(int argc, char** argv) {
  // The toolkit first: without a display it ends the process itself, before
  // any port access is asked for or any file is touched. The program's signal
  // dispositions are set here too.
  Application->Setup(&argc, &argv);

  // The units start in order. An error here ends the start before any window
  // exists: status 217 after OK, 0 after any other answer.
  try {
    Unit2Initialization();
    Unit1Initialization();
  } catch (const std::exception& e) {
    return Application->ShowException(e) == TErrorAnswer::Ok ? 217 : 0;
  }
  Application->AddFinalizer(Unit1Finalization);

  Application->Initialize();
  try {
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
  } catch (const std::exception& e) {
    const TErrorAnswer answer = Application->ShowException(e);
    Application->Finish();
    return answer == TErrorAnswer::Ok ? 217 : 0;
  }
  Application->Run();
  return Application->Finish();
}
