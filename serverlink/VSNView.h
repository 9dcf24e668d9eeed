// The network tree as forms place it, with its settings as properties.
#pragma once

#include "serverlink/NetTView.h"

namespace qx {

class TVSNetTreeView final : public TCustomNetTreeView {
    Q_OBJECT
    Q_PROPERTY(bool InOtherThread MEMBER InOtherThread)
    Q_PROPERTY(bool AutoExpanding MEMBER AutoExpanding)
public:
    using TCustomNetTreeView::TCustomNetTreeView;
};

}  // namespace qx
