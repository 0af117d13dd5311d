// The one way the page talks to the back end: named commands, events and the shell's
// services, over the web view's reply-based script message handler. Components import
// from here and never see the transport.
import { batchUpdates } from './mirror';

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

/** What the back end answers to one call. */
export type ReplyEnvelope = { ok: true; value: unknown } | { ok: false; error: unknown };

/** Carries one call to the back end and brings back its answer. */
export interface Transport {
  post(message: { cmd: string; args: unknown }): Promise<ReplyEnvelope>;
}

export interface BridgeEvent<T> {
  event: string;
  payload: T;
}

export type EventCallback<T> = (event: BridgeEvent<T>) => void;
export type UnlistenFn = () => Promise<void>;

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: FileFilter[];
  multiple?: boolean;
  directory?: boolean;
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: FileFilter[];
}

export interface MessageDialogOptions {
  title?: string;
  kind?: 'info' | 'warning' | 'error';
}

const EVENT_NAME = /^[A-Za-z0-9\-/:_]+$/;

interface Subscription {
  event: string;
  callback: EventCallback<unknown>;
}

export interface Bridge {
  invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T>;
  listen<T = unknown>(event: string, callback: EventCallback<T>): Promise<UnlistenFn>;
  emit(event: string, payload?: unknown): Promise<void>;
  /** Hands a batch of events, as the back end sends it, to the listeners. */
  deliver(batch: string): void;
}

export function createBridge(transport: Transport): Bridge {
  const subscriptions = new Set<Subscription>();

  async function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
    const reply = await transport.post({ cmd, args });
    if (!reply.ok) throw reply.error;
    return reply.value as T;
  }

  async function listen<T>(event: string, callback: EventCallback<T>): Promise<UnlistenFn> {
    if (!EVENT_NAME.test(event)) throw new Error(`invalid event name ${event}`);
    // Registered before the back end knows, so that no event sent after its answer is missed.
    const subscription: Subscription = { event, callback: callback as EventCallback<unknown> };
    subscriptions.add(subscription);
    let eventId: number;
    try {
      eventId = await invoke<number>('plugin:event|listen', { event });
    } catch (error) {
      subscriptions.delete(subscription);
      throw error;
    }
    let active = true;
    return async () => {
      if (!active) return;
      active = false;
      subscriptions.delete(subscription);
      await invoke('plugin:event|unlisten', { event, eventId });
    };
  }

  async function emit(event: string, payload?: unknown): Promise<void> {
    if (!EVENT_NAME.test(event)) throw new Error(`invalid event name ${event}`);
    await invoke('plugin:event|emit', { event, payload: payload ?? null });
  }

  function deliver(batch: string): void {
    const events = JSON.parse(batch) as [string, unknown][];
    for (const [event, payload] of events) {
      for (const subscription of [...subscriptions]) {
        if (subscription.event !== event) continue;
        try {
          subscription.callback({ event, payload });
        } catch (error) {
          console.error(`listener of ${event} failed`, error);
        }
      }
    }
  }

  return { invoke, listen, emit, deliver };
}

interface VelmoraWindow {
  webkit?: { messageHandlers?: { velmora?: { postMessage(message: unknown): Promise<unknown> } } };
  __velmoraEvents?: (batch: string) => void;
}

function webViewTransport(): Transport {
  return {
    post(message) {
      const handler = (globalThis as VelmoraWindow).webkit?.messageHandlers?.velmora;
      if (!handler) return Promise.reject(new Error('the back end is not reachable from this page'));
      return handler.postMessage(message) as Promise<ReplyEnvelope>;
    },
  };
}

let current: Bridge | undefined;

/** The page's bridge; made on first use and connected to the back end's event delivery. */
export function bridge(): Bridge {
  if (!current) useBridge(createBridge(webViewTransport()));
  return current as Bridge;
}

/** Replaces the page's bridge (tests and the development server use their own transport). */
export function useBridge(next: Bridge): void {
  current = next;
  (globalThis as VelmoraWindow).__velmoraEvents = (batch) => batchUpdates(() => next.deliver(batch));
}

export function invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  return bridge().invoke<T>(cmd, args);
}

export function listen<T = unknown>(event: string, callback: EventCallback<T>): Promise<UnlistenFn> {
  return bridge().listen<T>(event, callback);
}

export function emit(event: string, payload?: unknown): Promise<void> {
  return bridge().emit(event, payload);
}

export const dialog = {
  /** The chosen path, the chosen paths when `multiple`, or null when cancelled. */
  open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
    return invoke('plugin:dialog|open', { options });
  },
  save(options: SaveDialogOptions = {}): Promise<string | null> {
    return invoke('plugin:dialog|save', { options });
  },
  /** True when the user pressed OK. */
  message(message: string, options: MessageDialogOptions = {}): Promise<boolean> {
    return invoke('plugin:dialog|message', { message, ...options });
  },
};

export const opener = {
  openUrl(url: string): Promise<void> {
    return invoke('plugin:opener|open_url', { url });
  },
};

export const app = {
  getVersion(): Promise<string> {
    return invoke('plugin:app|version');
  },
};
