/*
 * Sets up the About box: Handlers() routes its FormCreate event to the method that puts AboutText
 * into Label1, BindComponents ties BitBtn1 and Label1 to their layout names, and
 * Unit2Initialization registers the layout.
 */
#include "window/Unit2.h"

#include "components/layouts.h"
#include "window/layouts.h"

TForm2* Form2 = nullptr;

// The literal is split after the escape because a hex escape would otherwise take in the hex digit
// 'a' that follows it.
const char* const AboutText =
    "Administrador y control de se\xC3\xB1" "ales.\n"
    "Ver.: 1.0.0\n"
    "Alquiler de TV por tiempo.\n"
    "Hecho por el equipo Kalvero.\n"
    "\n"
    "M\xC3\xA1s info:\n"
    "https://example.org/kalvero";

THandlerTable TForm2::Handlers() {
  return {{"FormCreate", TNotifyEvent([this](TObject* s) { FormCreate(s); })}};
}

void TForm2::BindComponents() {
  Bind(BitBtn1, "BitBtn1");
  Bind(Label1, "Label1");
}

void TForm2::FormCreate(TObject*) { Label1->SetCaption(AboutText); }

void Unit2Initialization() { components::RegisterLayout("TForm2", "FORMDATA", Form2Layout()); }
