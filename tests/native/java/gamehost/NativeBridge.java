package gamehost;

// What an Android build ships beside the host's library: the host registers
// sendMessage when it is handed the activity.
public final class NativeBridge {
    private NativeBridge() {}

    public static native void sendMessage(String object, String method, String message);
}
