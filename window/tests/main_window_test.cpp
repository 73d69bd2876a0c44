// The main window as the operator meets it: the station table at start, the
// port state, selecting rows, the entry fields, the keyboard and the frame.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/application.h"
#include "components/layouts.h"
#include "window/layouts.h"
#include "window/tests/support/screen_pixels.h"
#include "window/tests/support/program_fixture.h"

namespace {

const char* const kZero = "00:00:00";

using MainWindowTest = ProgramTest;

GtkWidget* FocusOf(TForm* form) { return gtk_window_get_focus(GTK_WINDOW(form->Widget())); }

// A window property of 32-bit items, as the window manager reads it.
std::vector<gulong> WindowProperty(GtkWidget* window, const char* name) {
  GdkAtom type = GDK_NONE;
  gint format = 0;
  gint length = 0;
  guchar* data = nullptr;
  std::vector<gulong> items;
  if (gdk_property_get(window->window, gdk_atom_intern(name, FALSE), GDK_NONE, 0, 64, FALSE, &type, &format,
                       &length, &data) &&
      format == 32) {
    const gulong* values = reinterpret_cast<const gulong*>(data);
    items.assign(values, values + static_cast<size_t>(length) / sizeof(gulong));
  }
  g_free(data);
  return items;
}

TEST_F(MainWindowTest, StartShowsTwelveIdleStationsAndNothingSelected) {
  Start();
  ASSERT_EQ(Form1->ListView1->Count(), 12);
  for (int n = 0; n < 12; ++n) {
    SCOPED_TRACE("station " + std::to_string(n));
    EXPECT_EQ(Row(n)->Caption(), std::to_string(n));
    ASSERT_EQ(Row(n)->SubItemCount(), 6);
    EXPECT_EQ(Cell(n, 0), "Cliente");
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(Cell(n, c), kZero);
    EXPECT_FALSE(Row(n)->Checked());
    EXPECT_FALSE(Row(n)->Selected());
  }
  EXPECT_EQ(Form1->ListView1->Selected(), nullptr);
  EXPECT_EQ(Form1->Edit1->Text(), "");
  EXPECT_EQ(Form1->Edit2->Text(), "");
  EXPECT_EQ(Form1->Caption(), "Kalvero");
  EXPECT_EQ(Application->MainForm(), Form1);
  EXPECT_TRUE(Form1->Visible());
  EXPECT_FALSE(Form2->Visible());
  EXPECT_EQ(FocusOf(Form1), GTK_WIDGET(List()));
}

// The client text of a new row is whatever column 1 of the stored layout is
// titled; the window is started with a changed copy of that layout.
class ColumnTitleTest : public ProgramTest {
 protected:
  void StartWithColumn1Titled(const std::string& title) {
    std::string layout = Form1Layout();
    const std::string column = "id=\"ListView1Column1\"";
    const std::string original = "<property name=\"title\">Cliente</property>";
    const size_t at = layout.find(original, layout.find(column));
    ASSERT_NE(layout.find(column), std::string::npos);
    ASSERT_NE(at, std::string::npos);
    layout.replace(at, original.size(), "<property name=\"title\">" + title + "</property>");

    Unit2Initialization();
    Unit1Initialization();
    Application->AddFinalizer(Unit1Finalization);
    own_ = true;
    components::RegisterLayout("TForm1", "FORMDATA", layout);  // in place of the one Unit1 registered
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    Form1->Timer1->SetEnabled(false);
    Form1->Show();
    gui::Pump();
  }

  void TearDown() override {
    if (own_) End();
    ProgramTest::TearDown();
  }

 private:
  bool own_ = false;
};

TEST_F(ColumnTitleTest, InitialClientTextIsTheTitleOfColumnOne) {
  ASSERT_NO_FATAL_FAILURE(StartWithColumn1Titled("Huésped"));
  EXPECT_EQ(Form1->ListView1->ColumnCaption(1), "Huésped");
  for (int n = 0; n < 12; ++n) EXPECT_EQ(Cell(n, 0), "Huésped") << "station " << n;
}

struct PortCase {
  const char* name;
  bool refuse;
  const char* status;
  std::vector<std::string> trace;
  uint8_t data;
  uint8_t control;
};

class PortAtStartTest : public ProgramTest, public ::testing::WithParamInterface<PortCase> {};

// Every line is left on by an earlier run (data 0xFF, control bit 2 set, the
// other control bits clear); a granted port switches them all off with
// exactly two writes, a refused one is never touched.
TEST_P(PortAtStartTest, StatusTextAndTheWritesThatSwitchEveryLineOff) {
  const PortCase& c = GetParam();
  port.SetData(0xFF);
  port.SetControl(0x04);
  port.RefuseGrant(c.refuse);
  Start();
  EXPECT_EQ(Form1->StatusBar1->SimpleText(), c.status);
  EXPECT_EQ(port.Trace(), c.trace);
  EXPECT_EQ(port.Data(), c.data);
  EXPECT_EQ(port.Control(), c.control);
}

INSTANTIATE_TEST_SUITE_P(
    Grant, PortAtStartTest,
    ::testing::Values(PortCase{"Granted", false, "Ready",
                               {"ioperm 0x378 3 1 = 0", "out 0x37a 0x0b", "out 0x378 0x00"}, 0x00, 0x0B},
                      PortCase{"Refused", true, "Error puerto paralelo", {"ioperm 0x378 3 1 = -1"}, 0xFF, 0x04}),
    [](const ::testing::TestParamInfo<PortCase>& info) { return std::string(info.param.name); });

// What the selection handler saw and left in the fields, call by call.
struct SelectCall {
  int row;
  bool selected;
  std::string client;
  std::string duration;
  bool operator==(const SelectCall& o) const {
    return row == o.row && selected == o.selected && client == o.client && duration == o.duration;
  }
};

void PrintTo(const SelectCall& c, std::ostream* os) {
  *os << "{row " << c.row << (c.selected ? " selected" : " unselected") << ", \"" << c.client << "\", \""
      << c.duration << "\"}";
}

class SelectionTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Start();
    // Watch every call of the window's own handler.
    Form1->ListView1->SetEvent("OnSelectItem", TLVSelectItemEvent([this](TObject* s, TListItem* item, bool on) {
                                 Form1->ListView1SelectItem(s, item, on);
                                 calls.push_back({item->Index(), on, Form1->Edit1->Text(), Form1->Edit2->Text()});
                               }));
    SetRow(2, "Ana", "00:41:07", "01:00:00");
    SetRow(9, "Beto", "00:05:00", "00:30:00");
  }

  void SetRow(int n, const std::string& client, const std::string& remaining, const std::string& ordered) {
    Row(n)->SetSubItem(0, client);
    Row(n)->SetSubItem(3, remaining);
    Row(n)->SetSubItem(4, "00:18:53");
    Row(n)->SetSubItem(5, ordered);
  }

  std::vector<SelectCall> calls;
};

TEST_F(SelectionTest, SelectingARowFillsTheFieldsWithClientAndRemainingTime) {
  SelectStation(2);
  EXPECT_EQ(Form1->ListView1->Selected(), Row(2));
  EXPECT_EQ(Form1->Edit1->Text(), "Ana");
  EXPECT_EQ(Form1->Edit2->Text(), "00:41:07");  // the remaining time, not the ordered one
  EXPECT_EQ(calls, (std::vector<SelectCall>{{2, true, "Ana", "00:41:07"}}));
}

TEST_F(SelectionTest, MovingTheSelectionReportsBothRowsAndEndsWithTheNewOne) {
  SelectStation(2);
  // The operator types over the fields, then picks another row.
  gui::ClearEntry(ClientField());
  gui::TypeText(ClientField(), "zz");
  gui::ClearEntry(DurationField());
  gui::TypeText(DurationField(), "99");
  calls.clear();
  SelectStation(9);
  EXPECT_EQ(Form1->ListView1->Selected(), Row(9));
  EXPECT_FALSE(Row(2)->Selected());
  // The row losing the selection fills the fields just as the new one does.
  EXPECT_EQ(calls, (std::vector<SelectCall>{{2, false, "Ana", "00:41:07"}, {9, true, "Beto", "00:05:00"}}));
  EXPECT_EQ(Form1->Edit1->Text(), "Beto");
  EXPECT_EQ(Form1->Edit2->Text(), "00:05:00");
  // The handler changes nothing in the rows.
  EXPECT_EQ(Cell(2, 0), "Ana");
  EXPECT_EQ(Cell(9, 5), "00:30:00");
}

TEST_F(SelectionTest, SpaceTicksAndUnticksTheFocusedRowAfterAClickBesideItsBox) {
  gui::ClickRow(List(), 4, 0);  // on the number: selects only
  ASSERT_TRUE(Row(4)->Selected());
  ASSERT_FALSE(Row(4)->Checked());
  gui::PressKey(GTK_WIDGET(List()), GDK_space);
  EXPECT_TRUE(Row(4)->Checked());
  gui::PressKey(GTK_WIDGET(List()), GDK_space);
  EXPECT_FALSE(Row(4)->Checked());
}

TEST_F(SelectionTest, ClickingACheckBoxTicksAndUnticksTheReadOnlyRow) {
  gui::ClickCheckBox(List(), 6);
  EXPECT_TRUE(Row(6)->Checked());
  gui::ClickCheckBox(List(), 6);
  EXPECT_FALSE(Row(6)->Checked());
  EXPECT_EQ(Cell(6, 0), "Cliente");
}

// A changed cell shows its new text at once, in its own column and nowhere
// else in the row; the caption and check box stay as they were.
class CellShowsTest : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(CellShowsTest, NewTextShowsAtOnceInItsOwnColumnOnly) {
  Start();
  const int cell = GetParam();
  std::vector<std::vector<guchar>> before;
  for (int column = 0; column <= 6; ++column) before.push_back(gui::CellPixels(List(), 5, column));
  ASSERT_FALSE(before[0].empty());
  Row(5)->SetSubItem(cell, cell == 0 ? "Zoe" : "12:34:56");
  for (int column = 0; column <= 6; ++column) {
    if (column == cell + 1) {
      EXPECT_NE(gui::CellPixels(List(), 5, column), before[static_cast<size_t>(column)]) << "column " << column;
    } else {
      EXPECT_EQ(gui::CellPixels(List(), 5, column), before[static_cast<size_t>(column)]) << "column " << column;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cells, CellShowsTest, ::testing::Range(0, 6));

struct FieldCase {
  const char* name;
  bool duration;  // else the client field
  int limit;
  bool paste;     // else typed key by key
};

class FieldLimitTest : public ProgramTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldLimitTest, RefusesCharactersBeyondItsLimit) {
  const FieldCase& c = GetParam();
  Start();
  GtkWidget* field = c.duration ? DurationField() : ClientField();
  TEdit* edit = c.duration ? Form1->Edit2 : Form1->Edit1;
  const std::string text = "ABCDEFGHIJKLMNOP";
  const std::string tooLong = text.substr(0, static_cast<size_t>(c.limit) + 1);
  gui::ClearEntry(field);
  if (c.paste) {
    gui::SetClipboardText(tooLong);
    gui::PressKey(field, GDK_v, GDK_CONTROL_MASK);
    gui::Pump();
  } else {
    gui::TypeText(field, tooLong);
  }
  EXPECT_EQ(edit->Text(), tooLong.substr(0, static_cast<size_t>(c.limit)));
  // One more key changes nothing either.
  gui::PressKey(field, GDK_Z);
  EXPECT_EQ(edit->Text(), tooLong.substr(0, static_cast<size_t>(c.limit)));
}

INSTANTIATE_TEST_SUITE_P(Fields, FieldLimitTest,
                         ::testing::Values(FieldCase{"ClientTyped", false, 13, false},
                                           FieldCase{"ClientPasted", false, 13, true},
                                           FieldCase{"DurationTyped", true, 8, false},
                                           FieldCase{"DurationPasted", true, 8, true}),
                         [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

enum class EnterIn { Client, Duration, List };

std::string EnterInName(EnterIn where) {
  switch (where) {
    case EnterIn::Client: return "Client";
    case EnterIn::Duration: return "Duration";
    case EnterIn::List: return "List";
  }
  return "";
}

class EnterKeyTest : public ProgramTest, public ::testing::WithParamInterface<EnterIn> {};

// Enter in either field, or in the list, presses "Aceptar", which takes the
// rental.
TEST_P(EnterKeyTest, EnterPressesAceptar) {
  const EnterIn where = GetParam();
  Start();
  SelectStation(5);
  gui::ClearEntry(ClientField());
  gui::TypeText(ClientField(), "Ana");
  gui::ClearEntry(DurationField());
  gui::TypeText(DurationField(), "00:20:00");
  ASSERT_FALSE(Row(5)->Checked());
  GtkWidget* const widgets[] = {ClientField(), DurationField(), GTK_WIDGET(List())};
  gui::PressKey(widgets[static_cast<int>(where)], GDK_Return);
  EXPECT_TRUE(Row(5)->Checked());
  EXPECT_EQ(Cell(5, 0), "Ana");
  EXPECT_EQ(Cell(5, 5), "00:20:00");
  EXPECT_EQ(Form1->ModalResult, 1);
}

INSTANTIATE_TEST_SUITE_P(Field, EnterKeyTest, ::testing::Values(EnterIn::Client, EnterIn::Duration, EnterIn::List),
                         [](const ::testing::TestParamInfo<EnterIn>& info) { return EnterInName(info.param); });

TEST_F(MainWindowTest, TabGoesFromTheListToAceptarToClientToDuration) {
  Start();
  std::vector<GtkWidget*> order = {GTK_WIDGET(List()), Form1->BitBtn1->Widget(), ClientField(), DurationField()};
  ASSERT_EQ(FocusOf(Form1), order[0]);
  // Tab only moves on from the list once the window has the keyboard: the
  // toolkit's first Tab into a list without it just focuses the list.
  ASSERT_TRUE(gui::PumpUntil([] { return gtk_window_is_active(GTK_WINDOW(Form1->Widget())) != FALSE; }));
  for (size_t i = 1; i < order.size(); ++i) {
    gui::PressKey(FocusOf(Form1), GDK_Tab);
    EXPECT_EQ(FocusOf(Form1), order[i]) << "after " << i << " Tab presses";
  }
}

TEST_F(MainWindowTest, WindowHasAFixedSizeOf640By480CentredOnTheScreen) {
  Start();
  GtkWidget* window = Form1->Widget();
  ASSERT_TRUE(gui::PumpUntil([window] { return window->allocation.width == 640; }));
  EXPECT_EQ(window->allocation.width, 640);
  EXPECT_EQ(window->allocation.height, 480);
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(window)));

  GdkScreen* screen = gtk_window_get_screen(GTK_WINDOW(window));
  gint left = -1;
  gint top = -1;
  gdk_window_get_origin(window->window, &left, &top);
  EXPECT_EQ(left, (gdk_screen_get_width(screen) - 640) / 2);
  EXPECT_EQ(top, (gdk_screen_get_height(screen) - 480) / 2);

  // What the window manager is told: the smallest and largest size are both
  // 640 x 480; moving, minimising and closing, but no resizing or maximising.
  const std::vector<gulong> size = WindowProperty(window, "WM_NORMAL_HINTS");
  ASSERT_GE(size.size(), 9u);
  constexpr gulong kMinSize = 1 << 4, kMaxSize = 1 << 5;
  EXPECT_EQ(size[0] & (kMinSize | kMaxSize), kMinSize | kMaxSize);
  EXPECT_EQ((std::vector<gulong>{size[5], size[6], size[7], size[8]}), (std::vector<gulong>{640, 480, 640, 480}));

  const std::vector<gulong> motif = WindowProperty(window, "_MOTIF_WM_HINTS");
  ASSERT_GE(motif.size(), 3u);
  const gulong functions = motif[1];
  const gulong decorations = motif[2];
  for (gulong f : {GDK_FUNC_MOVE, GDK_FUNC_MINIMIZE, GDK_FUNC_CLOSE}) EXPECT_TRUE(functions & f) << f;
  for (gulong f : {GDK_FUNC_ALL, GDK_FUNC_RESIZE, GDK_FUNC_MAXIMIZE}) EXPECT_FALSE(functions & f) << f;
  for (gulong d : {GDK_DECOR_MENU, GDK_DECOR_MINIMIZE, GDK_DECOR_TITLE}) EXPECT_TRUE(decorations & d) << d;
  for (gulong d : {GDK_DECOR_ALL, GDK_DECOR_MAXIMIZE, GDK_DECOR_RESIZEH}) EXPECT_FALSE(decorations & d) << d;

  // A request for another size leaves the window as it is.
  gtk_window_resize(GTK_WINDOW(window), 800, 600);
  gui::PumpFor(200);
  EXPECT_EQ(window->allocation.width, 640);
  EXPECT_EQ(window->allocation.height, 480);
}

// Where a control stands in its parent's client area, from the widgets'
// allocations. A panel's client area is the whole panel.
struct PlaceCase {
  const char* name;
  GtkWidget* (*widget)();
  GtkWidget* (*clientArea)();  // the widget whose top-left corner is the origin
  GdkRectangle place;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

GtkWidget* Panel() { return Form1->Panel1->Widget(); }

const PlaceCase kPlaces[] = {
    {"BitBtn1", [] { return Form1->BitBtn1->Widget(); }, Panel, {408, 8, 91, 24}},
    {"Edit1", [] { return Form1->Edit1->Widget(); }, Panel, {48, 8, 104, 23}},
    {"Edit2", [] { return Form1->Edit2->Widget(); }, Panel, {248, 9, 80, 23}},
    {"Panel1", Panel, [] { return gtk_bin_get_child(GTK_BIN(Form1->GroupBox1->Widget())); }, {6, 335, 560, 40}},
};

class PlaceTest : public ProgramTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceTest, StandsWhereTheLayoutPutsIt) {
  Start();
  const PlaceCase& c = GetParam();
  GtkWidget* widget = c.widget();
  ASSERT_TRUE(gui::PumpUntil([widget] { return gtk_widget_get_mapped(widget) && widget->allocation.width > 1; }));
  GtkWidget* origin = c.clientArea();
  gint x = -1;
  gint y = -1;
  ASSERT_TRUE(gtk_widget_translate_coordinates(widget, origin, 0, 0, &x, &y));
  // Translating from a widget without a window of its own starts at its
  // allocation; the origin widget's own offset is taken off the same way.
  EXPECT_EQ(x, c.place.x);
  EXPECT_EQ(y, c.place.y);
  EXPECT_EQ(widget->allocation.width, c.place.width);
  EXPECT_EQ(widget->allocation.height, c.place.height);
}

INSTANTIATE_TEST_SUITE_P(Layout, PlaceTest, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// The panel shows a raised edge one pixel wide in its style's light and dark
// colours; inside it the face is the panel's plain background, and the
// controls keep their places from the panel's corner.
TEST_F(MainWindowTest, Panel1ShowsARaisedEdgeOnePixelWide) {
  Start();
  GtkWidget* panel = Panel();
  ASSERT_TRUE(gui::PumpUntil([panel] { return gtk_widget_get_mapped(panel) && panel->allocation.width == 560; }));
  const GdkRectangle& area = panel->allocation;
  GdkPixbuf* shot = gui::Shot(panel->window, area);
  ASSERT_NE(shot, nullptr);
  const guint32 light = gui::ShownAs(panel->style->light[GTK_STATE_NORMAL]);
  const guint32 dark = gui::ShownAs(panel->style->dark[GTK_STATE_NORMAL]);
  const guint32 face = gui::ShownAs(panel->style->bg[GTK_STATE_NORMAL]);
  ASSERT_NE(light, face);
  ASSERT_NE(dark, face);

  struct Line {
    const char* name;
    int x0, y0, dx, dy, length;
    guint32 colour;
  };
  const int w = area.width;
  const int h = area.height;
  // Each edge line without its corners, then the line just inside it.
  const Line lines[] = {
      {"top edge", 1, 0, 1, 0, w - 2, light},        {"left edge", 0, 1, 0, 1, h - 2, light},
      {"bottom edge", 1, h - 1, 1, 0, w - 2, dark},  {"right edge", w - 1, 1, 0, 1, h - 2, dark},
      {"face below the top", 1, 1, 1, 0, w - 2, face}, {"face right of the left", 1, 1, 0, 1, h - 2, face},
      {"face above the bottom", 1, h - 2, 1, 0, w - 2, face},
      {"face left of the right", w - 2, 1, 0, 1, h - 2, face},
  };
  for (const Line& line : lines) {
    int wrong = 0;
    guint32 first = 0;
    for (int i = 0; i < line.length; ++i) {
      const guint32 seen = gui::PixelAt(shot, line.x0 + i * line.dx, line.y0 + i * line.dy);
      if (seen != line.colour && wrong++ == 0) first = seen;
    }
    EXPECT_EQ(wrong, 0) << line.name << ": expected " << gui::ColourText(line.colour) << ", first wrong pixel " << gui::ColourText(first);
  }
  g_object_unref(shot);

  // The controls' client area is still the whole panel.
  GtkWidget* client = gtk_bin_get_child(GTK_BIN(panel));
  EXPECT_EQ(client->allocation.x, area.x);
  EXPECT_EQ(client->allocation.y, area.y);
  EXPECT_EQ(client->allocation.width, area.width);
  EXPECT_EQ(client->allocation.height, area.height);
}

TEST_F(MainWindowTest, ActionList1HoldsTheTwoActionsBoundToTheirHandlers) {
  Start();
  const std::vector<TAction*> actions = Form1->ActionList1->Actions();
  EXPECT_EQ(actions, (std::vector<TAction*>{Form1->Salir_, Form1->Actualizar_}));
  EXPECT_EQ(Form1->Salir_->Caption(), "Salir_");
  EXPECT_EQ(Form1->Actualizar_->Caption(), "Actualizar_");

  // Actualizar_ runs the tick: a ticked row counts down.
  Row(1)->SetSubItem(3, "00:00:05");
  Row(1)->SetChecked(true);
  EXPECT_TRUE(Form1->Actualizar_->Execute());
  EXPECT_EQ(Cell(1, 3), "00:00:04");
  // Salir_ closes the main window, which ends the program.
  EXPECT_TRUE(Form1->Salir_->Execute());
  EXPECT_TRUE(Application->Terminated());
}

}  // namespace
