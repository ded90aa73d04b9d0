import java.util.ArrayList;
import java.util.List;

import gamehost.NativeBridge;

// What the stand-ins were called with, one line a call: the method and each
// argument as "type:value" with its Java type as the method saw it.
public final class Recorder {
    private static final List<String> calls = new ArrayList<>();
    private static String failing = "";

    private Recorder() {}

    static synchronized void note(String method, String... args) {
        calls.add(method + "(" + String.join(", ", args) + ")");
        if (method.equals(failing)) throw new IllegalStateException("asked to fail in " + method);
    }

    // An argument as the method saw it: a primitive, or an object of its class.
    static String of(int value) { return "int:" + value; }
    static String of(Object value) { return value == null ? "null" : value.getClass().getName() + ":" + value; }

    // The calls since the last take, one a line.
    public static synchronized String take() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    // The next calls of that method throw (after being noted); "" for none.
    public static synchronized void failOn(String method) { failing = method; }

    // Sends a message from a Java thread of its own and waits for it.
    public static void sendFromThread(String object, String method, String message) throws InterruptedException {
        Thread thread = new Thread(() -> NativeBridge.sendMessage(object, method, message));
        thread.start();
        thread.join();
    }

    // count messages "kind|<thread>-<n>", from several threads at once.
    public static void sendFromThreads(String object, int threads, int count) throws InterruptedException {
        Thread[] running = new Thread[threads];
        for (int t = 0; t < threads; ++t) {
            final int id = t;
            running[t] = new Thread(() -> {
                for (int n = 0; n < count; ++n) NativeBridge.sendMessage(object, "OnMessage", "kind|" + id + "-" + n);
            });
            running[t].start();
        }
        for (Thread thread : running) thread.join();
    }

    // A message holding lone surrogates, which no UTF-8 can carry.
    public static void sendLoneSurrogates(String object, String method) throws InterruptedException {
        sendFromThread(object, method, new String(new char[] {'k', '\uD800', '|', 'v', '\uDC00', 'w'}));
    }
}
