#pragma once

#include "tadoquery.h"
#include "tclientdataset.h"
#include "tdcomconnection.h"
#include "ui_tform1.h"

#include <QWidget>

// The one window: inputs, the two insert buttons with their log boxes, and the
// reference scripts. The layout and texts live in tform1.ui.
class TForm1 : public QWidget, public Ui::TForm1
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);

    // Sends the TEST_P insert, or the free statement of Memo6, through the application server.
    void Button1Click(QObject *Sender);
    // Runs the TEST_P insert directly on the database.
    void Button2Click(QObject *Sender);

    TClientDataSet ClientDataSet1{QStringLiteral("ClientDataSet1")};
    TDCOMConnection DCOMConnection1{QStringLiteral("DCOMConnection1")};
    TADOQuery ADOQuery1;

private:
    void keepCheckedRadioButtonTheTabStop();
};
