// The About box as the operator meets it: opened from the main window's menu,
// closed with its button, its access key or the title bar, while the main
// window goes on working. There is no window manager on the test display, so
// a window stands exactly where the program (or the test) moved it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "components/application.h"
#include "window/tests/support/program_fixture.h"

// Xlib's macros (Status, Bool, Above, ...) come last, after every header that
// might use those names.
#include <X11/Xlib.h>
#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>

namespace {

const std::string kCaption = "Acerca de Kalvero";
const std::string kLogHeader = "TV,Cliente,Consumido\n";

struct Point {
  int x;
  int y;
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

std::ostream& operator<<(std::ostream& out, const Point& p) { return out << "(" << p.x << ", " << p.y << ")"; }

const Point kFirstPlace{367, 269};

GtkWidget* Box() { return Form2->Widget(); }
GtkWidget* MainWindow() { return Form1->Widget(); }
GtkWidget* Cerrar() { return Form2->BitBtn1->Widget(); }

bool Shown(GtkWidget* window) { return gtk_widget_get_visible(window) && gtk_widget_get_mapped(window); }

Point PositionOf(GtkWidget* window) {
  Point p{};
  gtk_window_get_position(GTK_WINDOW(window), &p.x, &p.y);
  return p;
}

// Moves a window as the operator drags it, and waits until it stands there.
void MoveTo(GtkWidget* window, Point place) {
  gtk_window_move(GTK_WINDOW(window), place.x, place.y);
  EXPECT_TRUE(gui::PumpUntil([&] { return PositionOf(window) == place; })) << "window stands at " << PositionOf(window);
}

// The title bar's close button: the window manager's close request.
void RequestClose(GtkWidget* window) {
  gui::SendCloseRequest(window);
  gui::Pump();
}

// The visible toplevel windows that carry the About box's caption.
int VisibleBoxes() {
  int count = 0;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    GtkWidget* window = GTK_WIDGET(w->data);
    const gchar* title = gtk_window_get_title(GTK_WINDOW(window));
    if (gtk_widget_get_visible(window) && title && kCaption == title) ++count;
  }
  g_list_free(windows);
  return count;
}

// Whether the X server stacks window a above window b.
bool StacksAbove(GtkWidget* a, GtkWidget* b) {
  Display* display = GDK_WINDOW_XDISPLAY(a->window);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  int indexA = -1;
  int indexB = -1;
  for (unsigned int i = 0; i < count; ++i) {  // bottom first
    if (children[i] == GDK_WINDOW_XID(a->window)) indexA = static_cast<int>(i);
    if (children[i] == GDK_WINDOW_XID(b->window)) indexB = static_cast<int>(i);
  }
  if (children) XFree(children);
  return indexA >= 0 && indexB >= 0 && indexA > indexB;
}

// What the window asks of the window manager: functions and decorations.
struct FrameHints {
  bool present = false;
  unsigned long functions = 0;
  unsigned long decorations = 0;
};

FrameHints FrameHintsOf(GtkWidget* window) {
  FrameHints hints;
  Display* display = GDK_WINDOW_XDISPLAY(window->window);
  Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, GDK_WINDOW_XID(window->window), motif, 0, 5, False, motif, &type, &format, &items,
                         &after, &data) == Success &&
      data && format == 32 && items >= 3) {
    const auto* fields = reinterpret_cast<const unsigned long*>(data);
    hints.present = true;
    hints.functions = (fields[0] & 1) ? fields[1] : 0;    // MWM_HINTS_FUNCTIONS
    hints.decorations = (fields[0] & 2) ? fields[2] : 0;  // MWM_HINTS_DECORATIONS
  }
  if (data) XFree(data);
  return hints;
}

void CollectDescendants(GtkWidget* widget, GType type, std::vector<GtkWidget*>* found) {
  if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) found->push_back(widget);
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c; c = c->next) CollectDescendants(GTK_WIDGET(c->data), type, found);
  g_list_free(children);
}

std::vector<GtkWidget*> Descendants(GtkWidget* widget, GType type) {
  std::vector<GtkWidget*> found;
  CollectDescendants(widget, type, &found);
  return found;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type from = 0;
  for (;;) {
    const auto lf = text.find('\n', from);
    lines.push_back(text.substr(from, lf == std::string::npos ? std::string::npos : lf - from));
    if (lf == std::string::npos) return lines;
    from = lf + 1;
  }
}

class AboutBoxTest : public ProgramTest {
 protected:
  void Start(bool keepTimer = false) {
    ProgramTest::Start(keepTimer);
    g_signal_connect(Box(), "map", G_CALLBACK(RecordShowing), &showings_);
  }

  // Every time the box came on the screen it carried its caption and the
  // About text, never the layout's placeholders.
  void TearDown() override {
    for (const auto& s : showings_) {
      EXPECT_EQ(s.title, kCaption);
      EXPECT_EQ(s.label, AboutText);
    }
    ProgramTest::TearDown();
  }

  // One ordinary click on "Acerca de" in the main window's menu bar.
  void OpenAbout() {
    GtkWidget* item = Form1->MenuItem3->Widget();
    ASSERT_TRUE(gui::PumpUntil([item] { return gtk_widget_get_mapped(item); }));
    gui::ClickWidget(item);
    ASSERT_TRUE(gui::PumpUntil([] { return Shown(Box()); })) << "the About box did not open";
    gui::Pump();
  }

  void ExpectHidden() {
    EXPECT_TRUE(gui::PumpUntil([] { return !gtk_widget_get_visible(Box()); })) << "the About box is still shown";
    EXPECT_EQ(VisibleBoxes(), 0);
  }

  std::vector<std::string> RowTexts() const {
    std::vector<std::string> texts;
    for (int n = 0; n < 12; ++n) {
      std::string row = Row(n)->Caption() + (Row(n)->Checked() ? " on" : " off");
      for (int c = 0; c < 6; ++c) row += "|" + Cell(n, c);
      texts.push_back(row);
    }
    return texts;
  }

  struct Showing {
    std::string title;
    std::string label;
  };
  std::vector<Showing> showings_;

 private:
  static void RecordShowing(GtkWidget* window, gpointer data) {
    static_cast<std::vector<Showing>*>(data)->push_back(
        {gtk_window_get_title(GTK_WINDOW(window)), gtk_label_get_text(GTK_LABEL(Form2->Label1->Widget()))});
  }
};

TEST_F(AboutBoxTest, TheBoxIsCreatedHiddenWithTheAboutTextAlreadyInItsLabel) {
  Start();
  ASSERT_NE(Form2, nullptr);
  EXPECT_FALSE(gtk_widget_get_visible(Box()));
  EXPECT_FALSE(gtk_widget_get_mapped(Box()));
  EXPECT_EQ(Form2->Label1->Caption(), AboutText);
  EXPECT_EQ(VisibleBoxes(), 0);
  EXPECT_TRUE(showings_.empty());
}

TEST_F(AboutBoxTest, FirstOpeningShowsTheCaptionAndTheSevenLines) {
  Start();
  ASSERT_NO_FATAL_FAILURE(OpenAbout());
  EXPECT_EQ(Form2->Caption(), kCaption);
  EXPECT_EQ(VisibleBoxes(), 1);

  const std::string text = Form2->Label1->Caption();
  EXPECT_EQ(text, AboutText);
  EXPECT_TRUE(g_utf8_validate(text.c_str(), static_cast<gssize>(text.size()), nullptr));
  EXPECT_EQ(text.find('\r'), std::string::npos);
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 7u) << text;
  EXPECT_EQ(lines[0],
            "Administrador y control de se\xC3\xB1"
            "ales.");
  EXPECT_EQ(lines[1], "Ver.: 1.0.0");
  EXPECT_FALSE(lines[2].empty());
  EXPECT_FALSE(lines[3].empty());
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "M\xC3\xA1s info:");
  EXPECT_FALSE(lines[6].empty());

  // On the screen the label lays the text out as seven lines, from (8, 8).
  GtkWidget* label = Form2->Label1->Widget();
  PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(label));
  EXPECT_EQ(std::string(pango_layout_get_text(layout)), AboutText);
  EXPECT_EQ(pango_layout_get_line_count(layout), 7);
  EXPECT_TRUE(gtk_widget_get_mapped(label));
  EXPECT_EQ(label->allocation.x, 8);
  EXPECT_EQ(label->allocation.y, 8);

  // Every line is seen whole: the text fits in the label, and the label lies
  // inside the box's 293 x 190 client area with a margin on the right as wide
  // as the one on the left, above "Cerrar".
  PangoRectangle ink;
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  EXPECT_LE(logical.width, label->allocation.width);
  EXPECT_LE(logical.height, label->allocation.height);
  GtkWidget* area = gtk_bin_get_child(GTK_BIN(Box()));
  EXPECT_EQ(area->allocation.width, 293);
  EXPECT_EQ(area->allocation.height, 190);
  EXPECT_LE(label->allocation.x + label->allocation.width, 293 - 8)
      << "the label is " << label->allocation.width << " wide";
  EXPECT_LE(label->allocation.y + label->allocation.height, Cerrar()->allocation.y);
}

// The menu bar is left as before the click: no entry highlighted, no grab
// that would take the operator's next click.
bool MenuBarInactive() {
  GtkMenuShell* bar = GTK_MENU_SHELL(Form1->MainMenu1->Widget());
  return !bar->active && bar->active_menu_item == nullptr && gtk_grab_get_current() == nullptr;
}

TEST_F(AboutBoxTest, OneClickOnAcercaDeOpensTheBoxAndTheNextClickSelectsARow) {
  Start();
  ASSERT_NO_FATAL_FAILURE(OpenAbout());
  EXPECT_TRUE(MenuBarInactive());
  EXPECT_EQ(VisibleBoxes(), 1);

  SelectStation(4);
  EXPECT_TRUE(Row(4)->Selected());
  EXPECT_EQ(Form1->Edit1->Text(), "Cliente");
  EXPECT_EQ(Form1->Edit2->Text(), "00:00:00");
  EXPECT_TRUE(Shown(Box()));
}

TEST_F(AboutBoxTest, F10RightReturnOpensTheBox) {
  Start();
  gui::PressKey(GTK_WIDGET(List()), GDK_F10);
  GtkMenuShell* bar = GTK_MENU_SHELL(Form1->MainMenu1->Widget());
  ASSERT_TRUE(gui::PumpUntil([bar] { return bar->active_menu_item == Form1->MenuItem1->Widget(); }));
  gui::PressKey(GTK_WIDGET(List()), GDK_Right);
  ASSERT_TRUE(gui::PumpUntil([bar] { return bar->active_menu_item == Form1->MenuItem3->Widget(); }));
  gui::PressKey(GTK_WIDGET(List()), GDK_Return);
  EXPECT_TRUE(gui::PumpUntil([] { return Shown(Box()); })) << "the About box did not open";
  EXPECT_EQ(Form2->Caption(), kCaption);
  EXPECT_TRUE(gui::PumpUntil(MenuBarInactive));
}

TEST_F(AboutBoxTest, AClickOnArchivoStillOpensItsMenu) {
  Start();
  gui::ClickWidget(Form1->MenuItem1->Widget());
  GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(Form1->MenuItem1->Widget()));
  EXPECT_TRUE(gui::PumpUntil([submenu] { return gtk_widget_get_mapped(submenu); })) << "the Archivo menu did not open";
  EXPECT_FALSE(Shown(Box()));
}

// Neither the toolkit nor the X server holds a grab that would take the
// operator's next click or key.
bool NoGrab() {
  GdkDisplay* display = gdk_display_get_default();
  GdkWindow* grabWindow = nullptr;
  gboolean ownerEvents = FALSE;
  return gtk_grab_get_current() == nullptr && !gdk_display_pointer_is_grabbed(display) &&
         !gdk_keyboard_grab_info_libgtk_only(display, &grabWindow, &ownerEvents);
}

// A double or triple click on "Acerca de", and what the operator does next.
struct MultiClickCase {
  const char* name;
  int clicks;
  bool thenCerrar;  // else a click on running station 2's box
};

void PrintTo(const MultiClickCase& c, std::ostream* out) { *out << c.name; }

class AcercaDeMultiClickTest : public AboutBoxTest, public ::testing::WithParamInterface<MultiClickCase> {};

// Each click of a double or triple click on "Acerca de" is an ordinary one:
// the box is shown and raised, the menu bar is left inactive, and the next
// click does what it always does.
TEST_P(AcercaDeMultiClickTest, EveryClickOpensTheBoxAndTheNextClickIsNotLost) {
  const MultiClickCase& c = GetParam();
  Start();
  SelectStation(2);
  EnterRental("Ana", "00:10:00");
  Tick();
  ASSERT_EQ(port.Data() & 0x04, 0x04);
  gdk_window_raise(MainWindow()->window);  // the box, once shown, must come up over it

  GtkWidget* item = Form1->MenuItem3->Widget();
  ASSERT_TRUE(gui::PumpUntil([item] { return gtk_widget_get_mapped(item); }));
  gui::ClickWidget(item, c.clicks);
  ASSERT_TRUE(gui::PumpUntil([] { return Shown(Box()); })) << "the About box did not open";
  EXPECT_TRUE(gui::PumpUntil([] { return StacksAbove(Box(), MainWindow()); })) << "the box was not raised";
  EXPECT_EQ(VisibleBoxes(), 1);
  EXPECT_TRUE(MenuBarInactive());
  EXPECT_TRUE(NoGrab());

  if (c.thenCerrar) {
    gui::ClickWidget(Cerrar());
    ExpectHidden();
    EXPECT_TRUE(Row(2)->Checked());
  } else {
    gui::ClickCheckBox(List(), 2);
    EXPECT_FALSE(Row(2)->Checked()) << "the click on the box was lost";
    Tick();
    EXPECT_EQ(port.Data() & 0x04, 0x00) << "station 2's line is still on";
    EXPECT_TRUE(Shown(Box()));
  }
}

const MultiClickCase kMultiClicks[] = {
    {"DoubleThenStationBox", 2, false},
    {"DoubleThenCerrar", 2, true},
    {"TripleThenStationBox", 3, false},
    {"TripleThenCerrar", 3, true},
};

INSTANTIATE_TEST_SUITE_P(Clicks, AcercaDeMultiClickTest, ::testing::ValuesIn(kMultiClicks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AboutBoxTest, TheFrameIsADialogWithOnlyACloseButton) {
  Start();
  ASSERT_NO_FATAL_FAILURE(OpenAbout());
  EXPECT_EQ(gtk_window_get_type_hint(GTK_WINDOW(Box())), GDK_WINDOW_TYPE_HINT_DIALOG);
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(Box())));
  EXPECT_TRUE(gtk_window_get_decorated(GTK_WINDOW(Box())));
  EXPECT_TRUE(gtk_window_get_deletable(GTK_WINDOW(Box())));

  const FrameHints hints = FrameHintsOf(Box());
  ASSERT_TRUE(hints.present);
  EXPECT_EQ(hints.functions, static_cast<unsigned long>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
  EXPECT_EQ(hints.decorations, static_cast<unsigned long>(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU));
}

TEST_F(AboutBoxTest, TheBoxHasItsSizeAndNoScrollBars) {
  Start();
  ASSERT_NO_FATAL_FAILURE(OpenAbout());
  EXPECT_EQ(Box()->allocation.width, 293);
  EXPECT_EQ(Box()->allocation.height, 190);
  EXPECT_TRUE(Descendants(Box(), GTK_TYPE_SCROLLED_WINDOW).empty());
  EXPECT_TRUE(Descendants(Box(), GTK_TYPE_SCROLLBAR).empty());
  EXPECT_TRUE(Descendants(Box(), GTK_TYPE_VIEWPORT).empty());
}

TEST_F(AboutBoxTest, CerrarShowsItsAccessKeyAndTheCloseGlyphAndHoldsTheFocus) {
  Start();
  ASSERT_NO_FATAL_FAILURE(OpenAbout());
  GtkWidget* button = Cerrar();
  EXPECT_EQ(button->allocation.x, 112);
  EXPECT_EQ(button->allocation.y, 152);
  EXPECT_EQ(button->allocation.width, 75);
  EXPECT_EQ(button->allocation.height, 30);

  const auto labels = Descendants(button, GTK_TYPE_LABEL);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(std::string(gtk_label_get_text(GTK_LABEL(labels[0]))), "Cerrar");
  EXPECT_EQ(gtk_label_get_mnemonic_keyval(GTK_LABEL(labels[0])), static_cast<guint>(GDK_c));

  const auto images = Descendants(button, GTK_TYPE_IMAGE);
  ASSERT_EQ(images.size(), 1u);
  ASSERT_EQ(gtk_image_get_storage_type(GTK_IMAGE(images[0])), GTK_IMAGE_STOCK);
  gchar* stock = nullptr;
  gtk_image_get_stock(GTK_IMAGE(images[0]), &stock, nullptr);
  EXPECT_STREQ(stock, GTK_STOCK_CLOSE);
  EXPECT_LT(images[0]->allocation.x, labels[0]->allocation.x);  // beside the caption, before it
  EXPECT_TRUE(gtk_widget_get_mapped(images[0]));

  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(Box())), button);
  EXPECT_FALSE(gtk_widget_has_default(button));
}

TEST_F(AboutBoxTest, EscapeIsNoCloseKey) {
  Start();
  ASSERT_NO_FATAL_FAILURE(OpenAbout());
  gui::PressKey(Cerrar(), GDK_Escape);
  gui::PumpFor(100);
  EXPECT_TRUE(Shown(Box()));
}

// Where the main window stands when the box first opens.
struct MainPlace {
  const char* name;
  bool moved;
  Point place;
  Point later;  // where it stands at the next opening
};

void PrintTo(const MainPlace& p, std::ostream* out) { *out << p.name; }

class AboutBoxPlaceTest : public AboutBoxTest, public ::testing::WithParamInterface<MainPlace> {};

TEST_P(AboutBoxPlaceTest, TheBoxOpensAtItsOwnPlaceWhereverTheMainWindowStands) {
  Start();
  if (GetParam().moved) MoveTo(MainWindow(), GetParam().place);
  ASSERT_NO_FATAL_FAILURE(OpenAbout());
  EXPECT_EQ(PositionOf(Box()), kFirstPlace);

  gui::ClickWidget(Cerrar());
  ExpectHidden();
  MoveTo(MainWindow(), GetParam().later);
  ASSERT_NO_FATAL_FAILURE(OpenAbout());
  EXPECT_EQ(PositionOf(Box()), kFirstPlace);  // nothing centres it over the main window
}

const MainPlace kMainPlaces[] = {
    {"Centred", false, {0, 0}, {100, 60}},
    {"TopLeft", true, {0, 0}, {300, 200}},
    {"UnderTheBox", true, {330, 230}, {0, 0}},
    {"BottomRight", true, {600, 500}, {20, 400}},
};

INSTANTIATE_TEST_SUITE_P(MainWindow, AboutBoxPlaceTest, ::testing::ValuesIn(kMainPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AboutBoxTest, AcercaDeWhileShownKeepsOneBoxAndRaisesIt) {
  Start();
  ASSERT_NO_FATAL_FAILURE(OpenAbout());
  ASSERT_TRUE(StacksAbove(Box(), MainWindow()));
  gdk_window_raise(MainWindow()->window);
  ASSERT_TRUE(gui::PumpUntil([] { return StacksAbove(MainWindow(), Box()); }));
  TForm2* const box = Form2;

  ASSERT_NO_FATAL_FAILURE(OpenAbout());
  EXPECT_TRUE(gui::PumpUntil([] { return StacksAbove(Box(), MainWindow()); })) << "the box was not raised";
  EXPECT_EQ(Form2, box);
  EXPECT_EQ(VisibleBoxes(), 1);
  EXPECT_EQ(Form2->Caption(), kCaption);
  EXPECT_EQ(PositionOf(Box()), kFirstPlace);
}

// The ways the operator closes the box.
struct CloseWay {
  const char* name;
  std::function<void()> close;
};

void PrintTo(const CloseWay& w, std::ostream* out) { *out << w.name; }

class AboutBoxCloseTest : public AboutBoxTest, public ::testing::WithParamInterface<CloseWay> {};

TEST_P(AboutBoxCloseTest, ClosingHidesTheBoxAndTheNextOpeningShowsItAgainInPlace) {
  Start();
  SelectStation(2);
  EnterRental("Ana", "00:10:00");
  Tick();
  Tick();
  const std::vector<std::string> rows = RowTexts();
  port.ClearTrace();

  ASSERT_NO_FATAL_FAILURE(OpenAbout());
  TForm2* const box = Form2;
  GetParam().close();
  ExpectHidden();

  ASSERT_NO_FATAL_FAILURE(OpenAbout());
  EXPECT_EQ(Form2, box);
  EXPECT_EQ(Form2->Caption(), kCaption);
  EXPECT_EQ(Form2->Label1->Caption(), AboutText);
  EXPECT_EQ(PositionOf(Box()), kFirstPlace);
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(Box())), Cerrar());

  // Moved by the operator, the box opens again where it was left.
  const Point moved{120, 80};
  MoveTo(Box(), moved);
  GetParam().close();
  ExpectHidden();
  ASSERT_NO_FATAL_FAILURE(OpenAbout());
  EXPECT_EQ(PositionOf(Box()), moved);
  EXPECT_EQ(VisibleBoxes(), 1);

  // Opening and closing changed no row, touched no port line and wrote no
  // log line.
  EXPECT_EQ(RowTexts(), rows);
  EXPECT_TRUE(port.Trace().empty());
  EXPECT_EQ(End(), 0);
  EXPECT_EQ(ReadFile(LogName()), kLogHeader);
}

const CloseWay kCloseWays[] = {
    {"CerrarClicked", [] { gui::ClickWidget(Cerrar()); }},
    {"AccessKeyAltC", [] { gui::PressKey(Cerrar(), GDK_c, GDK_MOD1_MASK); }},
    {"TitleBarClose", [] { RequestClose(Box()); }},
};

INSTANTIATE_TEST_SUITE_P(Operator, AboutBoxCloseTest, ::testing::ValuesIn(kCloseWays),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AboutBoxTest, RentalEntryAndTheCountdownGoOnWhileTheBoxIsShown) {
  Start();
  ASSERT_NO_FATAL_FAILURE(OpenAbout());
  // The operator turns to the main window; the box stays on the screen.
  gtk_window_present(GTK_WINDOW(MainWindow()));
  ASSERT_TRUE(gui::PumpUntil([] { return gtk_window_is_active(GTK_WINDOW(MainWindow())); }));
  SelectStation(5);
  EnterRental("Luis", "00:00:03");
  EXPECT_EQ(Cell(5, 0), "Luis");
  EXPECT_EQ(Cell(5, 1), "10:15:30");
  EXPECT_EQ(Cell(5, 2), "10:15:33");
  EXPECT_EQ(Cell(5, 3), "00:00:03");
  EXPECT_TRUE(Row(5)->Checked());

  // The real one-second timer, with the box still on the screen.
  Form1->Timer1->SetEnabled(true);
  EXPECT_TRUE(gui::PumpUntil([this] { return Cell(5, 3) == "00:00:02"; }, 3000)) << Cell(5, 3);
  EXPECT_EQ(port.Data() & 0x20, 0x20);  // station 5's line is on
  EXPECT_TRUE(Shown(Box()));
  EXPECT_EQ(VisibleBoxes(), 1);
}

// The ways the operator closes the main window.
struct MainCloseWay {
  const char* name;
  std::function<void()> close;
};

void PrintTo(const MainCloseWay& w, std::ostream* out) { *out << w.name; }

class AboutBoxEndTest : public AboutBoxTest, public ::testing::WithParamInterface<MainCloseWay> {};

TEST_P(AboutBoxEndTest, ClosingTheMainWindowWithTheBoxShownEndsTheProgram) {
  Start();
  SelectStation(3);
  EnterRental("Ana", "00:10:00");
  Tick();
  Tick();
  ASSERT_NO_FATAL_FAILURE(OpenAbout());

  std::vector<std::string> freed;
  struct Watch {
    std::vector<std::string>* freed;
    std::string name;
  };
  Watch boxWatch{&freed, "Form2"};
  Watch mainWatch{&freed, "Form1"};
  auto onDestroy = +[](GtkWidget*, gpointer data) {
    auto* watch = static_cast<Watch*>(data);
    watch->freed->push_back(watch->name);
  };
  g_signal_connect(Box(), "destroy", G_CALLBACK(onDestroy), &boxWatch);
  g_signal_connect(MainWindow(), "destroy", G_CALLBACK(onDestroy), &mainWatch);

  GetParam().close();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(End(), 0);
  EXPECT_EQ(freed, (std::vector<std::string>{"Form2", "Form1"}));
  EXPECT_EQ(VisibleBoxes(), 0);
  // The main window's close ran once: the one rental is logged once.
  EXPECT_EQ(ReadFile(LogName()), kLogHeader + "3,Ana,00:00:01\n");
}

const MainCloseWay kMainCloseWays[] = {
    {"Salir", [] { gtk_menu_item_activate(GTK_MENU_ITEM(Form1->MenuItem2->Widget())); }},
    {"TitleBarClose", [] { RequestClose(MainWindow()); }},
};

INSTANTIATE_TEST_SUITE_P(Operator, AboutBoxEndTest, ::testing::ValuesIn(kMainCloseWays),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
