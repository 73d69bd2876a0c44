#pragma once
// The main window: the station table, rental entry, the one-second tick that
// counts stations down and switches their lines, and the rental log.

#include <cstdint>
#include <string>

#include "components/actions.h"
#include "components/controls.h"
#include "components/form.h"
#include "components/list_view.h"
#include "components/popup_notifier.h"
#include "components/timer.h"
#include "port/portintf.h"
#include "runtime/text_file.h"

class TForm1 : public TForm {
 public:
  TForm1() : TForm("TForm1") {}

  TAction* Actualizar_ = nullptr;
  TBitBtn* BitBtn1 = nullptr;
  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TMenuItem* MenuItem3 = nullptr;
  TPanel* Panel1 = nullptr;
  TPopupNotifier* PopupNotifier1 = nullptr;
  TAction* Salir_ = nullptr;
  TActionList* ActionList1 = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TListView* ListView1 = nullptr;
  TMainMenu* MainMenu1 = nullptr;
  TMenuItem* MenuItem1 = nullptr;
  TMenuItem* MenuItem2 = nullptr;
  TStatusBar* StatusBar1 = nullptr;
  TTimer* Timer1 = nullptr;

  void Actualizar_Execute(TObject* Sender);
  void BitBtn1Click(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& CloseAction);
  void FormCreate(TObject* Sender);
  void ListView1SelectItem(TObject* Sender, TListItem* Item, bool Selected);
  void MenuItem3Click(TObject* Sender);
  void Salir_Execute(TObject* Sender);

 protected:
  THandlerTable Handlers() override;
  void BindComponents() override;

 private:
  friend struct TForm1Probe;  // tests look at the row a handler worked on

  std::string AddTimes(const std::string& first, const std::string& second);
  void SwitchStation(uint8_t station, bool on);
  void LogRental(TListItem* item);

  TListItem* CurrentItem = nullptr;
};

extern TForm1* Form1;
// The one parallel-port object, from Unit1's start to its end.
extern TPortIntf* ParallelPort;
// The open rental log, from Unit1's start to its end.
extern runtime::TTextFile LogFile;

// Unit start: working directory, date separator, port, log, layout.
void Unit1Initialization();
// Unit end: frees the port (lines keep their levels), then closes the log.
void Unit1Finalization();
