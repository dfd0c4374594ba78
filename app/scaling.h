#pragma once
// Windows with a fixed layout follow their size by scaling it: positions,
// sizes and fonts grow or shrink by the ratio of the size they have to the
// size they were laid out for.
class QWidget;

// Scales everything below Root by M / D: the place and size of each widget
// that no layout places, and the font of Root and of every widget below it.
// Root keeps its own place and size. Windows below Root are left alone.
void ScaleBy(QWidget& Root, int M, int D);
