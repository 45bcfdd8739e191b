#pragma once

#include <QString>

class QTableWidget;
class QWidget;

// The main window's services that speak to the user or act on a widget; the widget-free ones
// stand in app/core/services.h.

// A document must not be saved under an empty number (a counter out of range or a missing
// key). Shows why and returns false when `number` is empty; callers refuse the save then.
bool CheckDocumentNumber(const QString &number, QWidget *parent = nullptr);

// Empties every cell of a document-line grid; its titles and its row and column counts stay.
void ClearGridRows(QTableWidget *grid);
