#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class Tfmksbj;
}

// The partner editor "客商信息编辑": one business partner, new or existing. Fields:
// 类别 RzLabel1, 编号 RzEdit1 (read-only), 客商名称 RzEdit2, 助记符 RzEdit3, 地址 RzEdit4,
// 电话 RzEdit5, 联系人 RzEdit6, 备注 RzEdit7, 客商类型 RzEdit8, 邮政编码 RzEdit9,
// 营业证号 RzEdit10, gsp证号 RzEdit11, 许可证号 RzEdit12, gmp证号 RzEdit13,
// 非药品供应商 RzCheckBox1; 确定 RzBitBtn1, 关闭 RzBitBtn2.
//
// Opening it (the partner window does):
//   Tfmksbj::newPartner(typeCode, this);  // a new partner of that type (empty: none)
//   Tfmksbj::editPartner(idText, this);   // an existing partner
// Both return QDialog::Accepted after a save, which has said "数据更新成功".
class Tfmksbj : public QDialog
{
    Q_OBJECT
public:
    explicit Tfmksbj(QWidget *parent = nullptr);
    ~Tfmksbj() override;

    static int newPartner(const QString &typeCode, QWidget *parent = nullptr);
    static int editPartner(const QString &idText, QWidget *parent = nullptr);

    // "edit": the partner whose id the opener put into 编号 is changed; empty: a new partner of
    // the type in the 类别 label.
    QString EditMode;

    // The opener's steps before prepare(): the type code of a new partner, or the id of the
    // partner to edit.
    void setTypeCode(const QString &code);
    void setPartnerId(const QString &idText);
    // Fills the fields, as the form does when it shows.
    void prepare();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RzEdit2Exit();    // 客商名称: the short code
    void RzBitBtn1Click(); // 确定

    Ui::Tfmksbj *mUi;
    qint64 mLoadedId = 0;
};
