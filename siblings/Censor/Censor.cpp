// The keyword filter: the host never releases it; it lives while its library is loaded.
#include "StandIn.h"

#include "IKeywordFilter.h"

namespace {

class CKeywordFilter : public IKeywordFilter, public CStandInObject {
public:
    CKeywordFilter() : CStandInObject("Censor") {}
    STANDIN_R(0)
};

}  // namespace

MODULE_EXPORT int CreateKeywordFilter(IKeywordFilter** out) {
    int mode = StandInFactory("Censor", "CreateKeywordFilter", "");
    return StandInHandOut(mode, out, [&] { return new CKeywordFilter(); });
}
