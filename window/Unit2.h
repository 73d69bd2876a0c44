#pragma once
// The About box: what the system is, its version and its maker.

#include "components/controls.h"
#include "components/form.h"

class TForm2 : public TForm {
 public:
  TForm2() : TForm("TForm2") {}

  TBitBtn* BitBtn1 = nullptr;
  TLabel* Label1 = nullptr;

  void FormCreate(TObject* Sender);

 protected:
  THandlerTable Handlers() override;
  void BindComponents() override;
};

extern TForm2* Form2;

// The About text: seven lines joined by LF.
extern const char* const AboutText;

// Unit start: registers the About box's layout.
void Unit2Initialization();
