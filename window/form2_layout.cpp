/*
 * Holds the About box's stored layout as one GtkBuilder XML string, returned by Form2Layout. The
 * layout places a fixed 293 x 190 area holding a label and a close button, and defines the
 * button's image as a separate object that the button points to by id.
 */
#include "window/layouts.h"

// The About box as a GtkBuilder definition; see the main window's layout for
// the conventions.
const char* Form2Layout() {
  // The raw literal has static storage, so the returned pointer stays valid for the whole run.
  // BitBtn1Glyph is declared before Form2 because BitBtn1's "image" property names it by id;
  // renaming one breaks the other. "_Cerrar" with use-underline gives Alt+C as the access key. The
  // tests expect the box at left/top (367, 269), the label at (8, 8) and the 75 x 30 button at
  // (112, 152), so changing these numbers changes what they check.
  return R"LAYOUT(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <object class="GtkImage" id="BitBtn1Glyph">
    <property name="stock">gtk-close</property>
    <property name="icon-size">4</property>
  </object>
  <object class="TForm" id="Form2">
    <property name="title">Form2</property>
    <property name="left">367</property>
    <property name="top">269</property>
    <property name="border-style">bsDialog</property>
    <property name="border-icons">biSystemMenu</property>
    <property name="position">poOwnerFormCenter</property>
    <property name="auto-scroll">False</property>
    <signal name="OnCreate" handler="FormCreate"/>
    <child>
      <object class="GtkFixed" id="Form2Area">
        <property name="width-request">293</property>
        <property name="height-request">190</property>
        <child>
          <object class="TLabel" id="Label1">
            <property name="label">Label1</property>
            <property name="xalign">0</property>
            <property name="yalign">0</property>
            <property name="justify">GTK_JUSTIFY_LEFT</property>
            <property name="wrap">False</property>
          </object>
          <packing>
            <property name="x">8</property>
            <property name="y">8</property>
          </packing>
        </child>
        <child>
          <object class="TBitBtn" id="BitBtn1">
            <property name="label">_Cerrar</property>
            <property name="use-underline">True</property>
            <property name="image">BitBtn1Glyph</property>
            <property name="kind">bkClose</property>
            <property name="tab-order">0</property>
            <property name="can-focus">True</property>
            <property name="has-focus">True</property>
            <property name="width-request">75</property>
            <property name="height-request">30</property>
          </object>
          <packing>
            <property name="x">112</property>
            <property name="y">152</property>
          </packing>
        </child>
      </object>
    </child>
  </object>
</interface>
)LAYOUT";
}
