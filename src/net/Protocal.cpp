#include "net/Protocal.h"

#include "platform/lua/TypeBuilder.h"

namespace host {

HOST_DESCRIBE_STATIC(Protocal) {
    type.Constant("Connect", Protocal::Connect)
        .Constant("Exception", Protocal::Exception)
        .Constant("Disconnect", Protocal::Disconnect)
        .Constant("Message", Protocal::Message)
        .Constant("ConnectFailed", Protocal::ConnectFailed);
}

}  // namespace host
