// Listening to the back end's events from components: a registration that completes after
// its component is gone is dropped at once, and no event reaches a callback after that.
import { useEffect, useRef } from 'react';

import { listen as bridgeListen, type EventCallback, type UnlistenFn } from './bridge';

export type Listen = <T>(event: string, callback: EventCallback<T>) => Promise<UnlistenFn>;

/** Subscribes to an event; the returned function ends the subscription, even one still registering. */
export function subscribe<T>(event: string, onPayload: (payload: T) => void, listen: Listen = bridgeListen): () => void {
  let active = true;
  let unlisten: UnlistenFn | undefined;
  listen<T>(event, ({ payload }) => {
    if (active) onPayload(payload);
  }).then(
    (stop) => {
      if (active) unlisten = stop;
      else void stop();
    },
    (error: unknown) => console.error(`Failed to listen to ${event}:`, error),
  );
  return () => {
    active = false;
    if (unlisten) void unlisten();
  };
}

/** Calls `onPayload` with each payload of `event` while the component is mounted. */
export function useBackendEvent<T>(event: string, onPayload: (payload: T) => void, listen: Listen = bridgeListen): void {
  const handler = useRef(onPayload);
  handler.current = onPayload;
  useEffect(() => subscribe<T>(event, (payload) => handler.current(payload), listen), [event, listen]);
}
