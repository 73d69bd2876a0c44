#include "window/Unit1.h"

#include "components/layouts.h"
#include "runtime/date_text.h"
#include "runtime/program_path.h"
#include "window/Unit2.h"
#include "window/layouts.h"
#include "window/rental_log.h"
#include "window/station_cells.h"
#include "window/timetext.h"

TForm1* Form1 = nullptr;
TPortIntf* ParallelPort = nullptr;
runtime::TTextFile LogFile;

namespace {
const char* kZeroTime = "00:00:00";
constexpr int kStationCount = 12;
}  // namespace

THandlerTable TForm1::Handlers() {
  return {
      {"Actualizar_Execute", TNotifyEvent([this](TObject* s) { Actualizar_Execute(s); })},
      {"BitBtn1Click", TNotifyEvent([this](TObject* s) { BitBtn1Click(s); })},
      {"FormClose", TCloseEvent([this](TObject* s, TCloseAction& a) { FormClose(s, a); })},
      {"FormCreate", TNotifyEvent([this](TObject* s) { FormCreate(s); })},
      {"ListView1SelectItem",
       TLVSelectItemEvent([this](TObject* s, TListItem* i, bool sel) { ListView1SelectItem(s, i, sel); })},
      {"MenuItem3Click", TNotifyEvent([this](TObject* s) { MenuItem3Click(s); })},
      {"Salir_Execute", TNotifyEvent([this](TObject* s) { Salir_Execute(s); })},
  };
}

void TForm1::BindComponents() {
  Bind(Actualizar_, "Actualizar_");
  Bind(BitBtn1, "BitBtn1");
  Bind(Edit1, "Edit1");
  Bind(Edit2, "Edit2");
  Bind(MenuItem3, "MenuItem3");
  Bind(Panel1, "Panel1");
  Bind(PopupNotifier1, "PopupNotifier1");
  Bind(Salir_, "Salir_");
  Bind(ActionList1, "ActionList1");
  Bind(GroupBox1, "GroupBox1");
  Bind(ListView1, "ListView1");
  Bind(MainMenu1, "MainMenu1");
  Bind(MenuItem1, "MenuItem1");
  Bind(MenuItem2, "MenuItem2");
  Bind(StatusBar1, "StatusBar1");
  Bind(Timer1, "Timer1");
}

// Fills the twelve station rows, shows whether the port may be used and
// switches every station line off.
void TForm1::FormCreate(TObject*) {
  for (int n = 0; n < kStationCount; ++n) {
    CurrentItem = ListView1->Add();
    CurrentItem->SetCaption(std::to_string(n));
    CurrentItem->AddSubItem(ListView1->ColumnCaption(1));
    for (int cell = 0; cell < 5; ++cell) CurrentItem->AddSubItem(kZeroTime);
  }
  StatusBar1->SetSimpleText(ParallelPort->Status == -1 ? "Error puerto paralelo" : "Ready");
  ParallelPort->WritePort(static_cast<uint16_t>(ParallelPort->Base + 2), 0x0B);
  ParallelPort->WritePort(ParallelPort->Base, 0x00);
}

void TForm1::ListView1SelectItem(TObject*, TListItem* Item, bool) {
  Edit1->SetText(Item->SubItem(kClient));
  Edit2->SetText(Item->SubItem(kRemaining));
}

void TForm1::Salir_Execute(TObject*) { Close(); }

std::string TForm1::AddTimes(const std::string& first, const std::string& second) {
  return AddTimeTexts(first, second);
}

void TForm1::LogRental(TListItem* item) {
  const std::string consumed = item->SubItem(kConsumed);
  if (consumed == kZeroTime) return;
  LogFile.Write(RentalLogLine(item->Caption(), item->SubItem(kClient), consumed));
  LogFile.WriteLineEnd();
}

void TForm1::FormClose(TObject*, TCloseAction&) {
  const int count = ListView1->Count();
  for (int i = 0; i < count; ++i) {
    CurrentItem = ListView1->Item(i);
    LogRental(CurrentItem);
  }
}

// "Aceptar": takes the client and the duration for the selected station.
void TForm1::BitBtn1Click(TObject*) {
  CurrentItem = ListView1->Selected();
  // Every step works on a row: with none selected the press changes nothing.
  if (!CurrentItem) return;
  const std::string client = Edit1->Text();
  const std::string duration = Edit2->Text();
  if (CurrentItem->SubItem(kClient) != client) {
    LogRental(CurrentItem);
    CurrentItem->SetSubItem(kOrdered, kZeroTime);
    CurrentItem->SetSubItem(kConsumed, kZeroTime);
    CurrentItem->SetSubItem(kRemaining, kZeroTime);
  }
  if (CurrentItem->SubItem(kConsumed) == kZeroTime) CurrentItem->SetSubItem(kStart, CurrentTimeText());
  CurrentItem->SetSubItem(kOrdered, AddTimes(CurrentItem->SubItem(kOrdered), duration));
  CurrentItem->SetSubItem(kEnd, AddTimes(CurrentItem->SubItem(kStart), CurrentItem->SubItem(kOrdered)));
  CurrentItem->SetSubItem(kRemaining, AddTimes(CurrentItem->SubItem(kRemaining), duration));
  CurrentItem->SetSubItem(kClient, client);
  CurrentItem->SetChecked(true);
}

// The one-second tick: counts every ticked station down by one millisecond
// (which shows as one second), ends it at time-up, and sets every station's
// line from its check box.
void TForm1::Actualizar_Execute(TObject*) {
  const int count = ListView1->Count();
  for (int i = 0; i < count; ++i) {
    CurrentItem = ListView1->Item(i);
    if (CurrentItem->Checked()) {
      const int32_t remaining = TimeTextToMs(CurrentItem->SubItem(kRemaining)) - 1;
      if (remaining < 1) {
        CurrentItem->SetChecked(false);
        PopupNotifier1->SetText("Tiempo finalizado: TV " + std::to_string(i));
        PopupNotifier1->Show();
      }
      CurrentItem->SetSubItem(kRemaining, MsToTimeText(remaining));
      CurrentItem->SetSubItem(kConsumed, MsToTimeText(TimeTextToMs(CurrentItem->SubItem(kOrdered)) - remaining));
    }
    SwitchStation(static_cast<uint8_t>(i), CurrentItem->Checked());
  }
}

// Stations 0 to 7 are data bits 0 to 7 (1 = on); stations 8, 9 and 11 are
// control bits 0, 1 and 3, which the port inverts (0 = on); station 10 is
// control bit 2, which it does not invert (1 = on).
void TForm1::SwitchStation(uint8_t station, bool on) {
  uint8_t value;
  int32_t bit;
  if (station <= 7) {
    ParallelPort->Offset = 0;
    bit = station;
    value = on ? 1 : 0;
  } else {
    ParallelPort->Offset = 2;
    bit = station - 8;
    value = (bit == 2) == on ? 1 : 0;
  }
  ParallelPort->Bit = bit;
  ParallelPort->SetBit(value);
}

void TForm1::MenuItem3Click(TObject*) {
  Form2->SetCaption(MenuItem3->Caption() + " " + Caption());
  Form2->Show();
}

void Unit1Initialization() {
  // A failed change is no error: the program then works where it was started.
  runtime::SetCurrentDir(runtime::ExtractFileDir(runtime::ProgramFilePath()));
  runtime::SetDateSeparator('-');
  ParallelPort = new TPortIntf();
  OpenRentalLog(LogFile);
  components::RegisterLayout("TForm1", "FORMDATA", Form1Layout());
}

void Unit1Finalization() {
  delete ParallelPort;
  ParallelPort = nullptr;
  LogFile.Close();
}
