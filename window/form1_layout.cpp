/*
 * Returns the main window's layout as one XML text, which Unit1Initialization registers for
 * TForm1. The row store holds a check flag, then seven text fields. The TV column draws fields 0
 * and 1, and each later column draws one field from 2 to 7; these are the six text cells
 * FormCreate fills in each row. The timer and the Actualizar_ action both reach
 * Actualizar_Execute. The Salir menu item and the Salir_ action both reach Salir_Execute. A
 * handler renamed in Handlers() must therefore be renamed here too, or its event is left unbound.
 */
#include "window/layouts.h"

// The main window as a GtkBuilder definition. Components are named by their
// class ("TListView", ...); events are bound by handler name when the layout
// is read. Positions and sizes are in pixels within the parent's client area.
const char* Form1Layout() {
  // Sizes fit their parents. The status bar sits at y 432 and is 21 high, so it ends at 453, the
  // area's height. The group box sits at x 40 and is 576 wide, so it ends at 616, inside 640.
  // Panel1 at y 335 sits just below the list frame, which is 327 high. Edit2 takes at most 8
  // characters, the length of the "00:00:00" that FormCreate puts in the time cells; Edit1 takes
  // 13. Both edits activate the default widget, so Enter in either acts as a press of BitBtn1, the
  // button marked has-default.
  return R"LAYOUT(<?xml version="1.0" encoding="UTF-8"?>
<interface>
  <object class="GtkListStore" id="ListView1Rows">
    <columns>
      <column type="gboolean"/>
      <column type="gchararray"/>
      <column type="gchararray"/>
      <column type="gchararray"/>
      <column type="gchararray"/>
      <column type="gchararray"/>
      <column type="gchararray"/>
      <column type="gchararray"/>
    </columns>
  </object>
  <object class="GtkImage" id="BitBtn1Glyph">
    <property name="stock">gtk-ok</property>
    <property name="icon-size">4</property>
  </object>
  <object class="TForm" id="Form1">
    <property name="title">Kalvero</property>
    <property name="border-style">bsSingle</property>
    <property name="border-icons">biSystemMenu,biMinimize</property>
    <property name="position">poDesktopCenter</property>
    <signal name="OnCreate" handler="FormCreate"/>
    <signal name="OnClose" handler="FormClose"/>
    <child>
      <object class="GtkVBox" id="Form1Client">
        <child>
          <object class="TMainMenu" id="MainMenu1">
            <property name="width-request">640</property>
            <property name="height-request">27</property>
            <child>
              <object class="TMenuItem" id="MenuItem1">
                <property name="label">Archivo</property>
                <child type="submenu">
                  <object class="GtkMenu" id="MenuItem1Submenu">
                    <child>
                      <object class="TMenuItem" id="MenuItem2">
                        <property name="label">Salir</property>
                        <signal name="OnClick" handler="Salir_Execute"/>
                      </object>
                    </child>
                  </object>
                </child>
              </object>
            </child>
            <child>
              <object class="TMenuItem" id="MenuItem3">
                <property name="label">Acerca de</property>
                <signal name="OnClick" handler="MenuItem3Click"/>
              </object>
            </child>
          </object>
          <packing>
            <property name="expand">False</property>
            <property name="fill">False</property>
          </packing>
        </child>
        <child>
          <object class="GtkFixed" id="Form1Area">
            <property name="width-request">640</property>
            <property name="height-request">453</property>
            <child>
              <object class="TGroupBox" id="GroupBox1">
                <property name="label">Panel Control</property>
                <property name="tab-order">0</property>
                <property name="width-request">576</property>
                <property name="height-request">400</property>
                <child>
                  <object class="GtkFixed" id="GroupBox1Area">
                    <child>
                      <object class="GtkScrolledWindow" id="ListView1Frame">
                        <property name="hscrollbar-policy">GTK_POLICY_NEVER</property>
                        <property name="vscrollbar-policy">GTK_POLICY_AUTOMATIC</property>
                        <property name="shadow-type">GTK_SHADOW_IN</property>
                        <property name="width-request">572</property>
                        <property name="height-request">327</property>
                        <child>
                          <object class="TListView" id="ListView1">
                            <property name="model">ListView1Rows</property>
                            <property name="tab-order">0</property>
                            <property name="can-focus">True</property>
                            <property name="has-focus">True</property>
                            <property name="headers-visible">True</property>
                            <property name="headers-clickable">False</property>
                            <property name="reorderable">False</property>
                            <property name="enable-search">False</property>
                            <property name="fixed-height-mode">True</property>
                            <signal name="OnSelectItem" handler="ListView1SelectItem"/>
                            <child>
                              <object class="GtkTreeViewColumn" id="ListView1Column0">
                                <property name="title">TV</property>
                                <property name="sizing">GTK_TREE_VIEW_COLUMN_FIXED</property>
                                <property name="fixed-width">45</property>
                                <child>
                                  <object class="TListViewCheckBox" id="ListView1CheckBox"/>
                                  <attributes>
                                    <attribute name="active">0</attribute>
                                  </attributes>
                                </child>
                                <child>
                                  <object class="GtkCellRendererText" id="ListView1CaptionText"/>
                                  <attributes>
                                    <attribute name="text">1</attribute>
                                  </attributes>
                                </child>
                              </object>
                            </child>
                            <child>
                              <object class="GtkTreeViewColumn" id="ListView1Column1">
                                <property name="title">Cliente</property>
                                <property name="sizing">GTK_TREE_VIEW_COLUMN_FIXED</property>
                                <property name="fixed-width">99</property>
                                <child>
                                  <object class="GtkCellRendererText" id="ListView1Cell1"/>
                                  <attributes>
                                    <attribute name="text">2</attribute>
                                  </attributes>
                                </child>
                              </object>
                            </child>
                            <child>
                              <object class="GtkTreeViewColumn" id="ListView1Column2">
                                <property name="title">Inicio</property>
                                <property name="sizing">GTK_TREE_VIEW_COLUMN_FIXED</property>
                                <property name="fixed-width">75</property>
                                <child>
                                  <object class="GtkCellRendererText" id="ListView1Cell2"/>
                                  <attributes>
                                    <attribute name="text">3</attribute>
                                  </attributes>
                                </child>
                              </object>
                            </child>
                            <child>
                              <object class="GtkTreeViewColumn" id="ListView1Column3">
                                <property name="title">Final</property>
                                <property name="sizing">GTK_TREE_VIEW_COLUMN_FIXED</property>
                                <property name="fixed-width">75</property>
                                <child>
                                  <object class="GtkCellRendererText" id="ListView1Cell3"/>
                                  <attributes>
                                    <attribute name="text">4</attribute>
                                  </attributes>
                                </child>
                              </object>
                            </child>
                            <child>
                              <object class="GtkTreeViewColumn" id="ListView1Column4">
                                <property name="title">Restante</property>
                                <property name="sizing">GTK_TREE_VIEW_COLUMN_FIXED</property>
                                <property name="fixed-width">75</property>
                                <child>
                                  <object class="GtkCellRendererText" id="ListView1Cell4"/>
                                  <attributes>
                                    <attribute name="text">5</attribute>
                                  </attributes>
                                </child>
                              </object>
                            </child>
                            <child>
                              <object class="GtkTreeViewColumn" id="ListView1Column5">
                                <property name="title">Consumido</property>
                                <property name="sizing">GTK_TREE_VIEW_COLUMN_FIXED</property>
                                <property name="fixed-width">75</property>
                                <child>
                                  <object class="GtkCellRendererText" id="ListView1Cell5"/>
                                  <attributes>
                                    <attribute name="text">6</attribute>
                                  </attributes>
                                </child>
                              </object>
                            </child>
                            <child>
                              <object class="GtkTreeViewColumn" id="ListView1Column6">
                                <property name="title">Ordenado</property>
                                <property name="sizing">GTK_TREE_VIEW_COLUMN_FIXED</property>
                                <property name="fixed-width">150</property>
                                <child>
                                  <object class="GtkCellRendererText" id="ListView1Cell6"/>
                                  <attributes>
                                    <attribute name="text">7</attribute>
                                  </attributes>
                                </child>
                              </object>
                            </child>
                          </object>
                        </child>
                      </object>
                      <packing>
                        <property name="x">0</property>
                        <property name="y">0</property>
                      </packing>
                    </child>
                    <child>
                      <object class="TPanel" id="Panel1">
                        <property name="tab-order">1</property>
                        <property name="width-request">560</property>
                        <property name="height-request">40</property>
                        <child>
                          <object class="GtkFixed" id="Panel1Area">
                            <child>
                              <object class="TBitBtn" id="BitBtn1">
                                <property name="label">Aceptar</property>
                                <property name="image">BitBtn1Glyph</property>
                                <property name="kind">bkOK</property>
                                <property name="modal-result">1</property>
                                <property name="tab-order">0</property>
                                <property name="can-default">True</property>
                                <property name="has-default">True</property>
                                <property name="width-request">91</property>
                                <property name="height-request">24</property>
                                <signal name="OnClick" handler="BitBtn1Click"/>
                              </object>
                              <packing>
                                <property name="x">408</property>
                                <property name="y">8</property>
                              </packing>
                            </child>
                            <child>
                              <object class="TEdit" id="Edit1">
                                <property name="max-length">13</property>
                                <property name="activates-default">True</property>
                                <property name="truncate-multiline">True</property>
                                <property name="tab-order">1</property>
                                <property name="width-request">104</property>
                                <property name="height-request">23</property>
                              </object>
                              <packing>
                                <property name="x">48</property>
                                <property name="y">8</property>
                              </packing>
                            </child>
                            <child>
                              <object class="TEdit" id="Edit2">
                                <property name="max-length">8</property>
                                <property name="activates-default">True</property>
                                <property name="truncate-multiline">True</property>
                                <property name="tab-order">2</property>
                                <property name="width-request">80</property>
                                <property name="height-request">23</property>
                              </object>
                              <packing>
                                <property name="x">248</property>
                                <property name="y">9</property>
                              </packing>
                            </child>
                          </object>
                        </child>
                      </object>
                      <packing>
                        <property name="x">6</property>
                        <property name="y">335</property>
                      </packing>
                    </child>
                  </object>
                </child>
              </object>
              <packing>
                <property name="x">40</property>
                <property name="y">16</property>
              </packing>
            </child>
            <child>
              <object class="TStatusBar" id="StatusBar1">
                <property name="has-resize-grip">False</property>
                <property name="width-request">640</property>
                <property name="height-request">21</property>
              </object>
              <packing>
                <property name="x">0</property>
                <property name="y">432</property>
              </packing>
            </child>
          </object>
        </child>
      </object>
    </child>
  </object>
  <object class="TActionList" id="ActionList1">
    <child>
      <object class="TAction" id="Salir_">
        <property name="caption">Salir_</property>
        <signal name="OnExecute" handler="Salir_Execute"/>
      </object>
    </child>
    <child>
      <object class="TAction" id="Actualizar_">
        <property name="caption">Actualizar_</property>
        <signal name="OnExecute" handler="Actualizar_Execute"/>
      </object>
    </child>
  </object>
  <object class="TTimer" id="Timer1">
    <signal name="OnTimer" handler="Actualizar_Execute"/>
  </object>
  <object class="TPopupNotifier" id="PopupNotifier1">
    <property name="title">AVISO :: Kalvero</property>
    <property name="text">Text</property>
    <property name="color">14483455</property>
    <property name="icon">07544269746D61703A000000424D3A000000000000003600000028000000010000000100000001001800000000000400000064000000640000000000000000000000BC9DA900</property>
  </object>
</interface>
)LAYOUT";
}
